#!/bin/sh
# Writes the room file of every shipped level with the room generator, so no
# level room is ever written by hand. Run from the top of the tree after
# building the roomgen target:
#   tools/roomgen/make_level_rooms.sh [path/to/roomgen]
# (the default is build/bin/roomgen). Each line below is one room; the files
# it writes are committed with this script.
set -eu
roomgen=${1:-build/bin/roomgen}
levels=data/levels

# Shallows: a reef room with open water, the player's start in its open middle.
"$roomgen" --stamp reef --stamp ocean --marker start 24 24 5150 "$levels/shallows/room.json"

# First Swim: the goal lies 24 m left of the start, beyond the reach that
# draws the camera from the creature while it is built, and 1.6 m higher,
# where the creature that a jet fixed straight out on its right pushes
# arrives; open water for 4 m around the line between them.
"$roomgen" --stamp reef --marker start=1000,380 --marker goal=400,340 24 14 28 "$levels/tutorials/full/room.json"
# Second Sight: the rock of the room's left wall stands 160 pixels left of
# the start, where an eye on the left of the creature sees it, with the goal
# in front of it, open water between.
"$roomgen" --stamp reef --marker start=284,400 --marker goal=160,400 24 16 3 "$levels/tutorials/senses/room.json"
# Kelp Race: four lanes side by side at the left end, 30 pixels apart, so no
# racer starts in another's path, all within 2 m of the finish's height at
# the right end and above the rocks of the floor islands, open water
# between, so racers that swim straight all reach the finish.
"$roomgen" --stamp reef --marker finish=2250,440 --marker lane0=300,395 --marker lane1=300,425 --marker lane2=300,455 --marker lane3=300,485 --marker start@9,8 48 16 289 "$levels/race/room.json"

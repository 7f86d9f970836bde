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

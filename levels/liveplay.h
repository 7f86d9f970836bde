// The player's creature across the change between editing and playing, as
// the game screen and the level runner's stand-in both make it.
#pragma once

#include "core/object.h"

class c_Creature;
class c_DishEngine;
class c_JsonArray;
class c_Level;

// Going live: every body wakes (and starts its sleep time over); a player
// creature with body parts keeps its place as its home and, unless the
// level says "creature_is_hatched", waits as the player's egg, which empties
// player.
void bb_liveplay_GoLive(const c_Level& level, c_DishEngine& dish, Ref<c_Creature>& player);

// Back to editing: the player creature, or else every living player egg,
// dies and player is emptied. Gives the creature file taken back (the
// creature's, or the last egg's in dish order), null when neither was there
// (a beacon caught the creature, it died, or the level has none). What the
// player gets back in the workshop is the screen's to choose: the creature
// as the player last made it, which a catch or a death does not change.
Ref<c_JsonArray> bb_liveplay_TakeBackPlayer(c_DishEngine& dish, Ref<c_Creature>& player);

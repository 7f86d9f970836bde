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
// player. Gives the file of the creature the player went live with (null
// without one), for bb_liveplay_TakeBackPlayer.
Ref<c_JsonArray> bb_liveplay_GoLive(const c_Level& level, c_DishEngine& dish, Ref<c_Creature>& player);

// Back to editing: the creature file to restore, taken from the player
// creature or else from the last living player egg in dish order; both die
// and player is emptied. When neither is there (a beacon caught the
// creature, or it died), the file it went live with, wentLive, so the player
// gets back what they built; null only when that is null too.
Ref<c_JsonArray> bb_liveplay_TakeBackPlayer(c_DishEngine& dish, Ref<c_Creature>& player,
                                            const Ref<c_JsonArray>& wentLive);

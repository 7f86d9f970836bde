// Placing a random tile of a tileset's batch into a dish, for the parts of
// the game below the rooms' layer that make items from tiles (eggs laid by
// creatures, the shell of a hatched egg, fae spawned by nests). Tilesets
// live with the rooms, a layer above, so they install the placer
// (levels/tileset.cpp) when they are linked in; c_Tileset::m_InstallPlacer
// does so explicitly.
#pragma once

#include <cstdint>
#include <string>

class c_DishEngine;
class c_Vector2;

// Answers the placement's group id, or 0.
using t_TilePlacer = int32_t (*)(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                                 const c_Vector2& position);
extern t_TilePlacer bb_tileplacer_placer;
// The installed placer's answer; 0 with a logged line when none is installed.
int32_t bb_tileplacer_PlaceFromBatch(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                                     const c_Vector2& position);

// Where a tile placement meets the dish: its physics world and canvas, the
// items a physics tile becomes, the live room that keeps sprite tiles and
// their lights, and the group ids already in use. Kept in one place so the
// tiles need not know how the dish holds its parts.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_DishEngine;
class c_Tile;
class c_ZelCanvas;
class c_ZelSprite;
class c_ZelLight;
class c_Item;

b2World* bb_tileplacement_World(c_DishEngine* dish);
// The dish's canvas, or null when it draws nowhere.
c_ZelCanvas* bb_tileplacement_Canvas(c_DishEngine* dish);
// Whether any item, room sprite or light of the dish carries the id.
bool bb_tileplacement_GroupIdTaken(c_DishEngine* dish, int32_t id);
// The light of a placement (id = group id, on the named layer of the dish's
// canvas), or null.
Ref<c_ZelLight> bb_tileplacement_MakeLight(c_DishEngine* dish, const std::string& name, int32_t groupId,
                                           const std::string& layer);
// The item of a physics placement, made from the tile's properties before
// its sprites are made; null when none could be made.
Ref<c_Item> bb_tileplacement_MakeItem(c_DishEngine* dish, b2Body* body, const c_Tile& tile, int32_t groupId,
                                      const Ref<c_ZelLight>& light);
// Gives the item its sprites and the body, and puts it among the dish's
// items.
void bb_tileplacement_FinishItem(c_DishEngine* dish, const Ref<c_Item>& item, b2Body* body,
                                 const std::vector<Ref<c_ZelSprite>>& sprites);
// Sprite placements go to the dish's live room: picture tiles at the front
// of its sprite list, vector tiles at its end; the light (at p) joins the
// room's lights.
void bb_tileplacement_AddToRoom(c_DishEngine* dish, const std::vector<Ref<c_ZelSprite>>& sprites, bool front,
                                const Ref<c_ZelLight>& light, const c_Vector2& p);

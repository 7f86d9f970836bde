/*
 * Connects a tile placement to the parts of the dish that hold it. A physics tile passes through
 * in two steps: an item is made from the body and the tile's properties, then it receives its
 * sprites and joins the dish. A sprite tile goes to the live room in one step. The light is made
 * beforehand and handed to either the item or the room, carrying the placement's group id, and the
 * id check looks through those same holders.
 */
#include "levels/tileplacement.h"

#include <memory>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "levels/liveroom.h"
#include "levels/tile.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"

// The result is borrowed: the physics object keeps the world. A missing dish, physics object or
// world each gives null.
b2World* bb_tileplacement_World(c_DishEngine* dish) {
    return dish && dish->m_physics ? dish->m_physics->m_world.get() : nullptr;
}

namespace {
// The dish holds its canvas strongly or weakly; the game mode owns it for as
// long as its dish lives either way.
template <class T>
T* rawOf(const std::shared_ptr<T>& p) {
    return p.get();
}
// The strong pointer from lock() ends with the return, so the raw pointer stays valid only while
// another owner keeps the canvas. An expired one gives null.
template <class T>
T* rawOf(const std::weak_ptr<T>& p) {
    return p.lock().get();
}
}  // namespace

// The declared type of m_canvas picks the overload, so this line works for either kind of pointer.
c_ZelCanvas* bb_tileplacement_Canvas(c_DishEngine* dish) { return dish ? rawOf(dish->m_canvas) : nullptr; }

// With no dish nothing counts as taken, so the first id drawn is accepted. With a dish but no
// room, the items alone decide.
bool bb_tileplacement_GroupIdTaken(c_DishEngine* dish, int32_t id) {
    if (!dish) return false;
    if (c_Item::m_IdInUse(dish, id)) return true;
    if (const c_Room* room = c_Room::m_Of(dish)) {
        // Removed sprites, and dead lights below, no longer hold their id, so it can be drawn
        // again before they have left the lists.
        for (const auto* list : {&room->m_staticSprites, &room->m_dynamicSprites})
            for (const Ref<c_ZelSprite>& s : *list)
                if (s && !s->m_removed && s->m_groupId == id) return true;
        for (const Ref<c_ZelLight>& l : room->m_lights)
            if (l && !l->m_dead && l->m_id == id) return true;
    }
    return false;
}

Ref<c_ZelLight> bb_tileplacement_MakeLight(c_DishEngine* dish, const std::string& name, int32_t groupId,
                                           const std::string& layer) {
    Ref<c_ZelLight> light = c_ZelLight::m_Create(name);
    if (!light) return nullptr;
    light->m_id = groupId;
    c_ZelCanvas* canvas = bb_tileplacement_Canvas(dish);
    // Without a canvas the light keeps the layer it was created with.
    if (canvas) light->m_layer = canvas->p_GetLayer(layer);
    return light;
}

Ref<c_Item> bb_tileplacement_MakeItem(c_DishEngine* dish, b2Body* body, const c_Tile& tile, int32_t groupId,
                                      const Ref<c_ZelLight>& light) {
    Ref<c_Item> item = c_Item::m_CreateClass(dish, body, tile.p_Get("class"));
    if (!item) return nullptr;
    item->m_batch = tile.m_batchName;
    item->m_name = tile.m_filePath;
    // Shares the tile's constant map instead of copying it, so the properties outlive the tile if
    // the item does.
    item->m_properties = tile.m_properties;
    if (!item->p_SetId(groupId)) bb_printlog_PrintLog("ERROR: tile item kept its own id " + std::to_string(item->m_id));
    item->m_type = c_Item::m_GetType(tile.p_Get("material"));
    // These fields are written only when the tile names them, so the values set by the item's
    // class stand otherwise. The fallback arguments are therefore not used here.
    if (tile.p_Has("calories")) item->m_calories = tile.p_Number("calories", 0.0f);
    if (tile.p_Has("bouyancy")) item->m_buoyancy = tile.p_Number("bouyancy", 0.0f);
    if (tile.p_Has("drag")) item->m_drag = tile.p_Number("drag", 1.0f);
    if (tile.p_Has("behavior")) {
        const std::string names = tile.p_Get("behavior");
        size_t start = 0;
        while (true) {
            // Cuts at each comma and keeps the pieces exactly as written: "a,,b" gives "a", "" and
            // "b", and blanks stay, unlike in the tags below.
            const size_t comma = names.find(',', start);
            item->m_behaviours.push_back(
                names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (tile.p_Has("tags")) {
        // Comma-separated, kept lower-cased as the level's tag commands
        // compare them; blanks around a tag are dropped.
        for (const std::string& piece : bb_text_Split(tile.p_Get("tags"), ',')) {
            // " Red , ,BLUE" gives "red" and "blue"; a piece of blanks alone is passed over.
            const size_t first = piece.find_first_not_of(" \t");
            if (first == std::string::npos) continue;
            const size_t last = piece.find_last_not_of(" \t");
            item->m_tags.push_back(bb_text_ToLower(piece.substr(first, last - first + 1)));
        }
    }
    if (light) item->m_lights.push_back(light);
    return item;
}

void bb_tileplacement_FinishItem(c_DishEngine* dish, const Ref<c_Item>& item, b2Body*,
                                 const std::vector<Ref<c_ZelSprite>>& sprites) {
    if (!item) return;
    // The sprites are set before the item is added, so the dish receives it complete.
    item->m_sprites = sprites;
    if (dish) dish->p_AddItem(item);
}

void bb_tileplacement_AddToRoom(c_DishEngine* dish, const std::vector<Ref<c_ZelSprite>>& sprites, bool front,
                                const Ref<c_ZelLight>& light, const c_Vector2& p) {
    c_Room* room = c_Room::m_Of(dish);
    if (!room) {
        bb_printlog_PrintLog("ERROR: tile placed in a dish without a room");
        return;
    }
    for (const Ref<c_ZelSprite>& s : sprites) room->p_AddSprite(s, front);
    if (light) {
        // The offset is a new vector, so the light does not share the caller's position. Lights of
        // physics items are given no offset here.
        light->m_offset = bb_New<c_Vector2>(p.m_v[0], p.m_v[1]);
        room->p_AddLight(light);
    }
}

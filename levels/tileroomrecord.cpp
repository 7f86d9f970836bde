// The room model's placed-tile and placed-creature records building and
// taking out their placements (the rest of the records is in
// roomrecords.cpp).
#include "core/printlog.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "levels/liveroom.h"
#include "levels/roomrecords.h"
#include "levels/roomrules.h"
#include "levels/tileset.h"
#include "scene2d/sprite.h"
#include "scene2d/zellight.h"

// A positive m_groupId marks the record as placed. A second build is refused, because overwriting
// the id would leave the first placement with nothing p_DestroyTile could find it by. Each failure
// below leaves the id at 0, so building can be tried again.
void c_RoomTile::p_BuildTile(c_DishEngine* dish) {
    if (m_groupId > 0) {
        bb_printlog_PrintError(true, "RoomTile is trying to re-build its tile before deleting the old one!");
        return;
    }
    Ref<c_Tileset> set = c_Tileset::m_Get(m_tileset);
    if (!set) {
        bb_printlog_PrintError(true, "Could not find tileset '" + m_tileset + "'");
        return;
    }
    Ref<c_Tile> tile = set->p_PickFromBatch(m_batch, -1);
    if (!tile) {
        bb_printlog_PrintError(true, "Could not find tile '" + m_batch + "'");
        return;
    }
    m_groupId = tile->p_Place(dish, m_position);
}

void c_RoomTile::p_DestroyTile(c_DishEngine* dish) {
    // Without a dish there is nothing to search, so just the id is dropped.
    if (m_groupId > 0 && dish) {
        if (c_Item* item = c_Item::m_GetItemByID(dish, m_groupId)) item->p_Die();
        if (c_Room* room = c_Room::m_Of(dish)) {
            // Lights and sprites are flagged here and stay in the room's lists, so the loops never
            // erase from a list they are walking.
            for (const Ref<c_ZelLight>& l : room->m_lights)
                if (l && l->m_id == m_groupId) l->m_dead = true;
            for (auto* list : {&room->m_staticSprites, &room->m_dynamicSprites})
                for (const Ref<c_ZelSprite>& s : *list)
                    if (s && s->m_groupId == m_groupId) s->m_removed = true;
        }
    }
    m_groupId = 0;
}

bool c_RoomCreature::p_BuildCreature(c_DishEngine* dish) {
    // The old creature goes first, so a rebuild replaces it. If the text then turns out empty, the
    // record is left without a creature and with m_id 0.
    p_DestroyCreature(dish);
    const std::string text = bb_roomrules_CreatureText(m_name);
    if (text.empty()) {
        bb_printlog_PrintLog("Could not read the creature file of '" + m_name + "'");
        return false;
    }
    m_id = bb_roomrules_PlaceCreature(dish, text, m_egg, m_position);
    return m_id > 0;
}

void c_RoomCreature::p_DestroyCreature(c_DishEngine* dish) {
    bb_roomrules_RemoveCreature(dish, m_id);
    m_id = 0;
}

#include "levels/roomrules.h"

#include "core/json.h"
#include "core/printlog.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/creatureops.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "engine/data.h"
#include "levels/liveroom.h"
#include "levels/tile.h"
#include "levels/tileset.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"
#include "scene2d/zellight.h"

Ref<c_RoomRule> c_RoomRule::m_new(int32_t uses) {
    auto r = bb_New<c_RoomRule>();
    r->m_usesLeft = uses;
    return r;
}

void c_RoomRule::p_AddTile3(const std::string& batch, const std::vector<std::string>& whittle) {
    m_items.push_back(batch);
    m_whittleLists.push_back(whittle);
}

void c_RoomRule::p_AddCreature3(const std::string& name, bool egg, const std::vector<std::string>& whittle) {
    if (name.empty()) return;
    const bool levelRuns = m_levelIsRunning ? m_levelIsRunning() : !c_LevelFlags::m_current.expired();
    if (!levelRuns) return;
    m_items.push_back((egg ? k_ROOMRULE_EGG : k_ROOMRULE_CREATURE) + name);
    m_whittleLists.push_back(whittle);
}

void c_RoomRule::p_AddMarker3(const std::string& name, const std::vector<std::string>& whittle) {
    m_items.push_back(k_ROOMRULE_MARKER + name);
    m_whittleLists.push_back(whittle);
}

// ---------------------------------------------------------------- placing

bool bb_roomrules_TilesetExists(const std::string& tileset) { return c_Tileset::m_Get(tileset) != nullptr; }

int32_t bb_roomrules_PlaceTile(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                               const c_Vector2& position, bool* found) {
    if (found) *found = false;
    Ref<c_Tileset> set = c_Tileset::m_Get(tileset);
    Ref<c_Tile> tile = set ? set->p_PickFromBatch(batch, -1) : nullptr;
    if (!tile) return 0;
    if (found) *found = true;
    return tile->p_Place(dish, position);
}

void bb_roomrules_RemovePlacement(c_DishEngine* dish, int32_t groupId) {
    if (!dish || groupId <= 0) return;
    for (c_Item* item : c_Item::m_ItemsOf(dish))
        if (item->m_id == groupId) item->p_Die();
    c_Room* room = c_Room::m_Of(dish);
    if (!room) return;
    for (const Ref<c_ZelLight>& l : room->m_lights)
        if (l && l->m_id == groupId) l->m_dead = true;
    for (const auto* list : {&room->m_staticSprites, &room->m_dynamicSprites})
        for (const Ref<c_ZelSprite>& s : *list)
            if (s && s->m_groupId == groupId) s->m_removed = true;
}

std::string bb_roomrules_CreatureText(const std::string& name) {
    // Creature names come from stamp scripts and room files.
    const std::string path = bb_data_JoinChecked("creatures", name + ".json");
    if (path.empty()) return "";
    return c_Asset::m_txt(path);
}

int32_t bb_roomrules_PlaceCreature(c_DishEngine* dish, const std::string& text, bool egg, const c_Vector2& position) {
    if (!dish || text.empty()) return 0;
    if (egg && c_CreatureOps::m_eggMaker) {
        // The egg code lays an egg that holds the creature file.
        Ref<c_JsonArray> file = bb_json_ParseArray(c_CreatureFile::m_Unescape(text));
        if (!file) return 0;
        Ref<c_Item> item = c_CreatureOps::m_eggMaker(*dish, position, file);
        return item ? item->m_id : 0;
    }
    if (egg) {
        // Without the egg code an egg is the "egg" batch of the game's
        // tileset laid at the position.
        const int32_t id = bb_tileset_PlaceFromBatch(dish, k_ROOMRULE_EGG_TILESET, k_ROOMRULE_EGG_BATCH, position);
        if (id <= 0) return 0;
        if (!dynamic_cast<c_ItemEgg*>(c_Item::m_GetItemByID(dish, id))) {
            bb_printlog_PrintLog("ERROR: the egg tile did not make an egg");
            return 0;
        }
        return id;
    }
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, dish);
    if (!creature) return 0;
    creature->p_SetPositionAndAngle2(position, 0.0f);
    dish->p_AddCreature(creature);
    return creature->m_id;
}

void bb_roomrules_RemoveCreature(c_DishEngine* dish, int32_t id) {
    if (!dish || id <= 0) return;
    for (c_Item* item : c_Item::m_ItemsOf(dish))
        if (item->m_id == id) item->p_Die();
    const std::vector<Ref<c_Creature>> creatures = dish->m_creatures;
    for (const Ref<c_Creature>& c : creatures)
        if (c && c->m_id == id) c->p_Die();
}

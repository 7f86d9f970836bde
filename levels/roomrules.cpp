/*
 * Turns the items named by a stamp into things in a dish, and takes them out again by id. A stamp
 * call or kind is looked up in one table, whose row says what the item needs before a rule accepts
 * it and which function places it. Those functions lead to the free placing functions in the
 * second half, which answer with an id, or 0 when nothing was placed. The removing functions take
 * such an id and ignore 0, so a record that was never placed can be passed to them.
 */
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

namespace {

bool placeTile(const c_RoomItemPlacer& by, const std::string& batch, const c_Vector2& position) {
    if (!by.m_tileset) return false;
    bool found = false;
    bb_roomrules_PlaceTile(by.m_dish, *by.m_tileset, batch, position, &found);
    // A batch the tileset lacks places nothing and still counts as placed.
    return true;
}

// Reports success once the creature file has text; the id from bb_roomrules_PlaceCreature is not
// looked at, so a text that yields no creature still counts as placed.
bool placeCreatureOrEgg(const c_RoomItemPlacer& by, const std::string& name, const c_Vector2& position, bool egg) {
    const std::string text = bb_roomrules_CreatureText(name);
    if (text.empty()) return false;
    bb_roomrules_PlaceCreature(by.m_dish, text, egg, position);
    return true;
}

// The result is false even when the marker was added, so setting a marker never uses up one of the
// rule's uses.
bool placeMarker(const c_RoomItemPlacer& by, const std::string& name, const c_Vector2& position) {
    if (c_Room* room = c_Room::m_Of(by.m_dish)) room->p_AddMarker(name, position);
    else
        bb_printlog_PrintLog("ERROR: stamp '" + (by.m_stamp ? *by.m_stamp : std::string()) +
                             "' sets a marker, but the dish has no room");
    return false;
}

}  // namespace

const std::vector<c_RoomItemType>& c_RoomItemType::m_All() {
    using K = c_RoomItemKind;
    // Each row: kind, call, needs a tileset, needs a level, counts against
    // the placements, marks its cell, and how it is placed.
    static const std::vector<c_RoomItemType> types = {
        {K::kTile, "tile", true, false, true, true, placeTile},
        {K::kCreature, "creature", false, true, true, false,
         [](const c_RoomItemPlacer& by, const std::string& name, const c_Vector2& at) {
             return placeCreatureOrEgg(by, name, at, false);
         }},
        {K::kEgg, "egg", false, true, true, false,
         [](const c_RoomItemPlacer& by, const std::string& name, const c_Vector2& at) {
             return placeCreatureOrEgg(by, name, at, true);
         }},
        {K::kMarker, "marker", false, false, false, false, placeMarker},
    };
    return types;
}

const c_RoomItemType* c_RoomItemType::m_Of(c_RoomItemKind kind) {
    for (const c_RoomItemType& t : m_All())
        if (t.m_kind == kind) return &t;
    return nullptr;
}

// Compares the characters exactly, so "tile" finds its row and "Tile" finds none.
const c_RoomItemType* c_RoomItemType::m_OfCall(const std::string& call) {
    for (const c_RoomItemType& t : m_All())
        if (call == t.m_call) return &t;
    return nullptr;
}

Ref<c_RoomRule> c_RoomRule::m_new(int32_t uses) {
    auto r = bb_New<c_RoomRule>();
    r->m_usesLeft = uses;
    return r;
}

bool c_RoomRule::p_AddItem(c_RoomItemKind kind, const std::string& name, const std::vector<std::string>& whittle) {
    const c_RoomItemType* type = c_RoomItemType::m_Of(kind);
    if (!type) {
        bb_printlog_PrintLog("ERROR: room rule item '" + name + "' is of no known kind, item skipped");
        return false;
    }
    // Only creatures and eggs have this flag, so tiles and markers are accepted with an empty name
    // and without a level. An installed m_levelIsRunning decides alone; the level flags are asked
    // only when there is none. Both refusals are silent, unlike the one for an unknown kind.
    if (type->m_needsLevel) {
        if (name.empty()) return false;
        const bool levelRuns = m_levelIsRunning ? m_levelIsRunning() : !c_LevelFlags::m_current.expired();
        if (!levelRuns) return false;
    }
    m_items.push_back({kind, name, whittle});
    return true;
}

bool c_RoomRule::p_AddItem(const std::string& call, const std::string& name, const std::vector<std::string>& whittle) {
    const c_RoomItemType* type = c_RoomItemType::m_OfCall(call);
    if (!type) {
        bb_printlog_PrintLog("ERROR: room rule item " + call + "('" + name + "') is of no known kind, item skipped");
        return false;
    }
    // Goes through the other overload, so the name and level checks hold for stamp calls too.
    return p_AddItem(type->m_kind, name, whittle);
}

void c_RoomRule::p_AddTile3(const std::string& batch, const std::vector<std::string>& whittle) {
    p_AddItem(c_RoomItemKind::kTile, batch, whittle);
}

void c_RoomRule::p_AddCreature3(const std::string& name, bool egg, const std::vector<std::string>& whittle) {
    p_AddItem(egg ? c_RoomItemKind::kEgg : c_RoomItemKind::kCreature, name, whittle);
}

void c_RoomRule::p_AddMarker3(const std::string& name, const std::vector<std::string>& whittle) {
    p_AddItem(c_RoomItemKind::kMarker, name, whittle);
}

// ---------------------------------------------------------------- placing

bool bb_roomrules_TilesetExists(const std::string& tileset) { return c_Tileset::m_Get(tileset) != nullptr; }

// The result 0 has two meanings, and found tells them apart: it stays false when no tile was
// picked, but is true when a tile was picked and p_Place itself returned 0.
int32_t bb_roomrules_PlaceTile(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                               const c_Vector2& position, bool* found) {
    if (found) *found = false;
    Ref<c_Tileset> set = c_Tileset::m_Get(tileset);
    Ref<c_Tile> tile = set ? set->p_PickFromBatch(batch, -1) : nullptr;
    if (!tile) return 0;
    if (found) *found = true;
    return tile->p_Place(dish, position);
}

// Items and lights are matched by m_id, sprites by m_groupId. Items are handled before the room is
// looked up, so they die even in a dish without a room. Lights and sprites are only flagged here,
// which leaves the lists unchanged while they are being walked.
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

// The name "frog" is read from "frog.json" under "creatures". A refused path and an unreadable
// file both come back as an empty text, so callers need a single test.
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
        // The cast gives null both when no item has this id and when the item is of another class,
        // so either case is logged and returns 0.
        if (!dynamic_cast<c_ItemEgg*>(c_Item::m_GetItemByID(dish, id))) {
            bb_printlog_PrintLog("ERROR: the egg tile did not make an egg");
            return 0;
        }
        return id;
    }
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, dish);
    if (!creature) return 0;
    // The position is set first, so the creature is already in its place when p_AddCreature
    // receives it.
    creature->p_SetPositionAndAngle2(position, 0.0f);
    dish->p_AddCreature(creature);
    return creature->m_id;
}

// The id may belong to an egg item or to a hatched creature, so both lists are searched.
void bb_roomrules_RemoveCreature(c_DishEngine* dish, int32_t id) {
    if (!dish || id <= 0) return;
    for (c_Item* item : c_Item::m_ItemsOf(dish))
        if (item->m_id == id) item->p_Die();
    // Works on a copy whose references keep every creature alive, so the loop stays valid even if
    // a death changes the dish's own list.
    const std::vector<Ref<c_Creature>> creatures = dish->m_creatures;
    for (const Ref<c_Creature>& c : creatures)
        if (c && c->m_id == id) c->p_Die();
}

#include "levels/roomrules.h"

#include "core/printlog.h"
#include "engine/data.h"
#include "levels/liveroom.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"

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
    if (m_levelIsRunning && !m_levelIsRunning()) return;
    m_items.push_back((egg ? k_ROOMRULE_EGG : k_ROOMRULE_CREATURE) + name);
    m_whittleLists.push_back(whittle);
}

void c_RoomRule::p_AddMarker3(const std::string& name, const std::vector<std::string>& whittle) {
    m_items.push_back(k_ROOMRULE_MARKER + name);
    m_whittleLists.push_back(whittle);
}

// ---------------------------------------------------------------- placing

bool bb_roomrules_TilesetExists(const std::string& tileset) {
    const std::string path = bb_data_JoinChecked("tilesets", tileset + ".mc");
    return !path.empty() && !c_Asset::m_txt(path).empty();
}

int32_t bb_roomrules_PlaceTile(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                               const c_Vector2& position, bool* found) {
    (void)dish;
    (void)tileset;
    (void)batch;
    (void)position;
    if (found) *found = false;
    return 0;
}

void bb_roomrules_RemovePlacement(c_DishEngine* dish, int32_t groupId) {
    if (groupId <= 0) return;
    c_Room* room = c_Room::m_Of(dish);
    if (!room) return;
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
    (void)dish;
    (void)text;
    (void)egg;
    (void)position;
    return 0;
}

void bb_roomrules_RemoveCreature(c_DishEngine* dish, int32_t id) {
    (void)dish;
    (void)id;
}

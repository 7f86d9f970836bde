// Room rules: the unit a stamp script applies to one cell of a room model. A
// rule is a list of items (tiles of a batch, creatures, eggs, markers), each
// with its own whittle rules that choose, starting from the cell the rule is
// applied to, the cells where the item lands (stampscripts.h).
//
// The kinds of item are one table (roomrules.cpp): the stamp call that adds
// each, what it needs to be added, and how it is placed on a cell. A new
// kind is a row there, its name in c_RoomItemKind and its placing code.
//
// Placing things in a dish goes through the few functions at the end of this
// file, so the rules, the stamps and the room model's records all place
// tiles, creatures and eggs the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_DishEngine;
class c_VoronoiPolygon;

// Eggs are tiles of this batch of this tileset.
inline const std::string k_ROOMRULE_EGG_TILESET = "game";
inline const std::string k_ROOMRULE_EGG_BATCH = "egg";

enum class c_RoomItemKind { kTile, kCreature, kEgg, kMarker };

// One item of a rule: its kind, the name it carries (a tile batch, a
// creature file's name, a marker's name) as the stamp gave it, and its
// whittle rules.
struct c_RoomRuleItem {
    c_RoomItemKind m_kind = c_RoomItemKind::kTile;
    std::string m_name;
    std::vector<std::string> m_whittle;

    bool operator==(const c_RoomRuleItem&) const = default;
};

// The stamp that places an item: its dish, the tileset it has chosen (null
// for none) and its name for the log.
struct c_RoomItemPlacer {
    c_DishEngine* m_dish = nullptr;
    const std::string* m_tileset = nullptr;
    const std::string* m_stamp = nullptr;
};

// One kind of item.
struct c_RoomItemType {
    c_RoomItemKind m_kind;
    // The stamp call that adds it ("tile", ...), which names the kind.
    const char* m_call;
    // Added only while the stamp has chosen a tileset (the stamp logs it).
    bool m_needsTileset;
    // Added only with a name and while a level runs (c_RoomRule::m_levelIsRunning).
    bool m_needsLevel;
    // Counts against the things a stamp run may place.
    bool m_counts;
    // A cell it was placed on joins the rule's used cells.
    bool m_marksCell;
    // Places the thing of that name at the position (a cell's site); true
    // when the rule counts it as placed (its uses count down).
    bool (*m_place)(const c_RoomItemPlacer& by, const std::string& name, const c_Vector2& position);

    // Every kind, and the row of a kind or of a stamp call (null for a kind
    // without a row or a call that adds no item).
    static const std::vector<c_RoomItemType>& m_All();
    static const c_RoomItemType* m_Of(c_RoomItemKind kind);
    static const c_RoomItemType* m_OfCall(const std::string& call);
};

class c_RoomRule : public c_Object {
public:
    // Only a value above 0 counts down; 0 and negative values mean no limit.
    int32_t m_usesLeft = -1;
    std::vector<c_RoomRuleItem> m_items;
    // Cells on which this rule's tile items landed (a cell may stand twice);
    // never emptied. The room model owns the cells and outlives every rule.
    std::vector<c_VoronoiPolygon*> m_usedCells;

    // Whether creatures and eggs may be added: true while a game screen runs
    // a level. Without an installed question, a level runs while it has put
    // its feature flags in place (creature/levelflags.h); the map editor's
    // preview runs none, so its stamps place no creatures or eggs.
    static inline std::function<bool()> m_levelIsRunning;

    static Ref<c_RoomRule> m_new(int32_t uses);
    // Appends the item unless its kind needs a level and a name and lacks
    // either (then nothing); false when nothing was appended.
    bool p_AddItem(c_RoomItemKind kind, const std::string& name, const std::vector<std::string>& whittle);
    // The same for the kind a stamp call names; a call that names no kind
    // is refused with a logged line.
    bool p_AddItem(const std::string& call, const std::string& name, const std::vector<std::string>& whittle);
    void p_AddTile3(const std::string& batch, const std::vector<std::string>& whittle);
    // Nothing for an empty name, or while no level is running.
    void p_AddCreature3(const std::string& name, bool egg, const std::vector<std::string>& whittle);
    void p_AddMarker3(const std::string& name, const std::vector<std::string>& whittle);
};

// Tile placement. Whether the tileset of that (lower-case) name exists.
bool bb_roomrules_TilesetExists(const std::string& tileset);
// Places a random tile of the batch of the tileset at the position and
// returns the placement's group id; 0 when the tileset has no tile in that
// batch (*found false) or nothing could be placed.
int32_t bb_roomrules_PlaceTile(c_DishEngine* dish, const std::string& tileset, const std::string& batch,
                               const c_Vector2& position, bool* found);
// Removes everything a placement put into the dish: its items die, its
// lights and its room sprites are marked for removal.
void bb_roomrules_RemovePlacement(c_DishEngine* dish, int32_t groupId);

// The text of the data file "creatures/" + name + ".json", "" when the name
// does not make a safe path or the file is missing or empty.
std::string bb_roomrules_CreatureText(const std::string& name);
// Puts the creature of the file text into the dish at the position, as an
// egg or hatched; the id of the egg item or creature, 0 when nothing came of
// it (the loader logs why). An egg is laid by the egg code's egg maker
// (creature/creatureops.h) holding the creature file; while none is
// installed it is the game's egg tile, which holds no creature.
int32_t bb_roomrules_PlaceCreature(c_DishEngine* dish, const std::string& text, bool egg, const c_Vector2& position);
// Removes the egg item or creature of that id from the dish.
void bb_roomrules_RemoveCreature(c_DishEngine* dish, int32_t id);

// Stamp scripts: "stamps/<name>.mc" decorates a room once its cells are
// known. A stamp picks groups of cells with whittle rules ("nextgroup"),
// sets up weighted room rules ("nextrule" with "tile", "creature", "egg" and
// "marker" items), and applies a randomly drawn rule to each cell of the
// group ("run_rules").
//
// A stamp's compiled script is cached under its lower-case name and the
// hash of its text, and every run executes it again from its first
// statement. Stamps run with the limits of untrusted scripts, so a stamp
// that fails (a wrong argument count, a runaway loop, a missing initialize)
// stops with one logged line and the room is built without the rest of it.
// A missing stamp file, an item before any rule, a tile without a tileset,
// "position" without two numbers and a stamp that includes itself are each
// logged and skipped.
//
// Whittle rules filter a list of cells: "filled", "empty", "ceiling",
// "floor", "floor_island", "backdrop", "untouched", "bubbled" keep cells by a
// flag; "adjacent", "below", "above", "right", "left" map cells to their
// neighbours (duplicates stay); "center", "position:x,y" and "single" pick one
// cell. "not_" before a name keeps the input cells the rule would not give.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/hostutil.h"
#include "core/object.h"
#include "script/value.h"

class c_DishEngine;
class c_RoomGenerator;
class c_RoomRule;
class c_VMScope;
class c_VoronoiPolygon;

using t_CellList = std::vector<c_VoronoiPolygon*>;

class c_StampScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    std::string m_name;
    std::string m_source;  // the file's text followed by "initialize();"
    Ref<c_VMScope> m_scope;
    // The chosen tileset (lower-case name); none when a run starts.
    std::optional<std::string> m_tileset;
    std::vector<Ref<c_RoomRule>> m_rules;  // a rule stands in it as often as its weight
    std::optional<t_CellList> m_candidates;
    c_RoomGenerator* m_roomModel = nullptr;
    c_DishEngine* m_dish = nullptr;
    int32_t m_groupLimit = -1;  // -1 or 0: no limit
    // Tiles, creatures and eggs this run may still place.
    int64_t m_placementsLeft = 0;

    // Lower-case stamp name to the hash of its compiled text, and that hash
    // to the host; both live for the whole run.
    static inline std::map<std::string, int32_t> m_fileHashMap;
    static inline std::map<int32_t, Ref<c_StampScriptInterface>> m_scriptMap;
    // Stamps may include stamps this deep.
    static constexpr int32_t m_MAX_INCLUDE_DEPTH = 16;
    // One run places at most this many tiles, creatures and eggs: whittle
    // lists keep duplicates, so a stamp could otherwise place without end.
    static inline int64_t m_maxPlacements = 50000;

    static void m_InitGlobals();
    // Runs one stamp on the model and the dish; false when it was skipped or
    // stopped (logged).
    static bool m_Run(c_RoomGenerator* roomModel, c_DishEngine* dish, const std::string& name);

    // Applies the rule to the cell: every item lands on the cells its
    // whittle list chooses from that cell.
    void p_ApplyRule(const Ref<c_RoomRule>& rule, c_VoronoiPolygon* cell);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;

private:
    // A verb scripts call on the room object: its name, the argument counts
    // it takes (a maximum below 0: any number) and the label a wrong count
    // names, and its handler. The stamp's own verbs are one table
    // (stampscripts.cpp); the rule items' calls ("tile", ...) come from the
    // table of item kinds (roomrules.h), one argument or more each.
    using c_Verb =
        t_HostVerb<void (*)(c_StampScriptInterface& host, const std::string& name, const c_VMArgs& arguments)>;
    static const c_Verb* m_FindVerb(const std::string& name);

    void p_NextGroup(const c_VMArgs& a);
    void p_NextRule(const c_VMArgs& a);
    void p_AddItem(const std::string& call, const c_VMArgs& a);
    void p_RunRules();
};

// The host function "registerroom": hands the script the host of the run in
// progress.
class c_RoomDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    Ref<c_StampScriptInterface> m_current;
    static inline Ref<c_RoomDelegate> m_main;
    static Ref<c_RoomDelegate> m_Instance();
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};

// A new list of the cells the whittle rule keeps or picks; the input is not
// changed. used: the cells a rule's tile items landed on, or null.
t_CellList bb_stampscripts_ApplyWhittleRule(const t_CellList& cells, const std::string& text, const t_CellList* used);

/*
 * Runs stamp scripts, which place things at the sites of a room's Voronoi cells. m_Run finds or
 * compiles the host of a script, gives it the room and runs it; the script gets that host through
 * registerroom and calls its verbs by way of p_VMCall. The verbs must come in order: nextgroup
 * whittles the room's cells down to candidates, nextrule and the item calls build a weighted list
 * of rules, and run_rules applies a randomly drawn rule to each candidate in turn. Hosts are
 * cached between runs, so m_Run clears their per-run state before and after the script.
 */
#include "levels/stampscripts.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "script/mathlib.h"
#include "script/scope.h"
#include "script/vm.h"

namespace {

const std::string kNot = "not_";
const std::string kEntry = "initialize();";

// Hosts whose script is running now, outermost first: a stamp that includes
// itself (directly or through others) is refused.
std::vector<const c_StampScriptInterface*>& runningHosts() {
    // Allocated once and never freed, so the list has no destructor that could run at program exit
    // while something still uses it.
    static auto* running = new std::vector<const c_StampScriptInterface*>();
    return *running;
}

// The text of a string argument; a number argument gives "".
std::string textArg(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i] || a[i]->m_kind != c_VMValue::m_String) return "";
    return a[i]->m_text;
}

// The number of a number argument; a text gives 0.
float numberArg(const c_VMArgs& a, size_t i) {
    if (i >= a.size() || !a[i] || a[i]->m_kind != c_VMValue::m_Float) return 0.0f;
    return a[i]->m_number;
}

// Index floor(r × n) of the next random value, kept inside the list.
size_t randomIndex(size_t n) {
    // Takes one draw from the shared generator even when n is 1, so adding or removing a call
    // shifts every later random choice of a seeded room.
    const double r = bb_random_Rnd();
    size_t i = static_cast<size_t>(std::floor(r * static_cast<double>(n)));
    // n must not be 0, because n - 1 would wrap round and let an index past the end through;
    // callers check for an empty list first. With n = 3, a draw of 0.7 gives floor(2.1) = 2, and a
    // draw of 1.0 would give 3, which is pulled back to 2.
    return std::min(i, n - 1);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Neighbour rules keep duplicates, so chaining them multiplies the list;
// past this many cells the rest are dropped (with one logged line) rather
// than let a stamp exhaust the memory.
constexpr size_t kMaxCells = 1 << 16;

// Appends the cells; false once the list is full.
bool appendAll(t_CellList& out, const std::vector<c_VoronoiPolygon*>& cells) {
    // The inner min keeps the unsigned subtraction from wrapping. With 65530 cells in the list and
    // 10 to add, the room is 6: six are copied and the result is false. A list that fits exactly
    // still returns true.
    const size_t room = kMaxCells - std::min(kMaxCells, out.size());
    out.insert(out.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min(room, cells.size())));
    return cells.size() <= room;
}

// The member pointer picks which neighbour list of a cell is read, so one function serves
// adjacent, below, above, left and right. A cell reached from two cells of the group appears twice
// in the result.
void appendNeighbours(t_CellList& out, const t_CellList& cells, std::vector<c_VoronoiPolygon*> c_VoronoiPolygon::*list,
                      const std::string& rule) {
    for (c_VoronoiPolygon* c : cells)
        if (!appendAll(out, c->*list)) {
            bb_printlog_PrintLog("ERROR: whittle rule '" + rule + "' gives more than " +
                                 bb_text_FromInt(static_cast<int64_t>(kMaxCells)) + " cells, the rest are dropped");
            // Stops at the first overflow, so the message is logged once per rule and not once per
            // remaining cell.
            return;
        }
}

// The cell nearest the point at the fractions of the box around the sites,
// by the game's fast distance estimate; of equal distances the first stays.
c_VoronoiPolygon* nearestAtFraction(const t_CellList& cells, float fx, float fy) {
    // The highs start at 0, so the box assumes sites with coordinates of 0 or more, as the room's
    // pixel positions are.
    float lowX = 999999.0f, lowY = 999999.0f, highX = 0.0f, highY = 0.0f;
    for (const c_VoronoiPolygon* c : cells) {
        lowX = std::min(lowX, c->m_site.p_x());
        lowY = std::min(lowY, c->m_site.p_y());
        highX = std::max(highX, c->m_site.p_x());
        highY = std::max(highY, c->m_site.p_y());
    }
    // Fractions run from the lowest to the highest site, not across the room: with sites from x =
    // 50 to x = 950, a fraction of 0.25 aims at 50 + 900 × 0.25 = 275.
    const float tx = lowX + (highX - lowX) * fx, ty = lowY + (highY - lowY) * fy;
    float best = 9999999.0f;
    c_VoronoiPolygon* chosen = nullptr;
    for (c_VoronoiPolygon* c : cells) {
        const float dx = std::fabs(tx - c->m_site.p_x()), dy = std::fabs(ty - c->m_site.p_y());
        // Avoids a square root at the price of some error: for dx = 30 and dy = 40 it gives about
        // 39.3 + 12.9 = 52.3 where the true distance is 50. Swapping in the exact distance could
        // pick other cells and so change the rooms that existing stamps produce.
        const float d = 0.9833984375f * std::max(dx, dy) + 0.4306640625f * std::min(dx, dy);
        if (d < best) {
            best = d;
            chosen = c;
        }
    }
    return chosen;
}

}  // namespace

// ---------------------------------------------------------------- whittling

t_CellList bb_stampscripts_ApplyWhittleRule(const t_CellList& cells, const std::string& text, const t_CellList* used) {
    // The branches below count on at least one cell: single would draw from an empty list, and
    // center and position would push a null cell.
    if (cells.empty()) return {};
    std::string name = text;
    // The prefix comes off before the parameters are split, so "not_position:0.5,1" becomes the
    // name "position" with the parameters "0.5" and "1", and the negation is applied at the end.
    const bool negate = name.size() > 3 && startsWith(name, kNot);
    if (negate) name.erase(0, kNot.size());
    std::vector<std::string> params;
    if (const size_t colon = name.find(':'); colon != std::string::npos) {
        params = bb_text_Split(std::string_view(name).substr(colon + 1), ',');
        name.erase(colon);
    }

    // A name that matches no branch leaves this empty, so an unknown rule picks nothing and its
    // negated form keeps the whole group.
    t_CellList result;
    auto keep = [&](auto pred) {
        for (c_VoronoiPolygon* c : cells)
            if (pred(c)) result.push_back(c);
    };
    if (name == "filled") keep([](const c_VoronoiPolygon* c) { return c->m_fill; });
    else if (name == "empty") keep([](const c_VoronoiPolygon* c) { return !c->m_fill; });
    else if (name == "ceiling") keep([](const c_VoronoiPolygon* c) { return c->m_ceiling; });
    else if (name == "floor") keep([](const c_VoronoiPolygon* c) { return c->m_floor; });
    else if (name == "floor_island") keep([](const c_VoronoiPolygon* c) { return c->m_island != nullptr; });
    else if (name == "backdrop") keep([](const c_VoronoiPolygon* c) { return c->m_back; });
    else if (name == "adjacent") appendNeighbours(result, cells, &c_VoronoiPolygon::m_neighbours, name);
    else if (name == "below") appendNeighbours(result, cells, &c_VoronoiPolygon::m_below, name);
    else if (name == "above") appendNeighbours(result, cells, &c_VoronoiPolygon::m_above, name);
    else if (name == "right") appendNeighbours(result, cells, &c_VoronoiPolygon::m_right, name);
    else if (name == "left") appendNeighbours(result, cells, &c_VoronoiPolygon::m_left, name);
    else if (name == "untouched") {
        // Without a record of used cells, as when nextgroup whittles, each cell counts as
        // untouched.
        if (!used || used->empty()) result = cells;
        else {
            // A set makes the test quick however often a cell is listed as used; the same cell may
            // have been used by several items.
            const std::set<const c_VoronoiPolygon*> touched(used->begin(), used->end());
            keep([&](const c_VoronoiPolygon* c) { return touched.count(c) == 0; });
        }
    } else if (name == "bubbled") {
        // Keeps a cell when all its neighbours are filled or open just as it is; a cell without
        // neighbours passes too.
        keep([](const c_VoronoiPolygon* c) {
            for (const c_VoronoiPolygon* n : c->m_neighbours)
                if (n->m_fill != c->m_fill) return false;
            return true;
        });
    } else if (name == "center") {
        result.push_back(nearestAtFraction(cells, 0.5f, 0.5f));
    } else if (name == "position") {
        // Only finiteness is asked of the fractions. Values below 0 or above 1 are accepted and
        // aim at a point outside the box, to which the nearest cell is still found.
        const auto finite = [](const std::string& p) { return std::isfinite(bb_text_ToNumber(p)); };
        if (params.size() != 2 || !finite(params[0]) || !finite(params[1])) {
            // A stamp's mistake must not end the game: the rule picks
            // nothing, and its "not_" form keeps nothing either.
            bb_printlog_PrintLog("ERROR: incorrect number of params for item position ('" + text + "'), rule skipped");
            return {};
        }
        result.push_back(nearestAtFraction(cells, static_cast<float>(bb_text_ToNumber(params[0])),
                                           static_cast<float>(bb_text_ToNumber(params[1]))));
    } else if (name == "single") {
        // A cell listed several times in the group, as after a neighbour rule, is that much
        // likelier to be drawn.
        result.push_back(cells[randomIndex(cells.size())]);
    }

    // Negation is taken within the given group, not the whole room: not_below keeps the group's
    // own cells that lie below no cell of the group, and not_single drops one random cell.
    if (!negate) return result;
    bb_printlog_PrintLog("for rule " + name);
    bb_printlog_PrintLog("not modifier start group : " + bb_text_FromInt(static_cast<int64_t>(cells.size())));
    bb_printlog_PrintLog("           in not group: " + bb_text_FromInt(static_cast<int64_t>(result.size())));
    // Membership goes by cell and not by position in the list, so all copies of a duplicated cell
    // are kept or dropped together.
    const std::set<const c_VoronoiPolygon*> inResult(result.begin(), result.end());
    t_CellList kept;
    for (c_VoronoiPolygon* c : cells)
        if (inResult.count(c) == 0) kept.push_back(c);
    bb_printlog_PrintLog("        new group : " + bb_text_FromInt(static_cast<int64_t>(kept.size())));
    return kept;
}

// ---------------------------------------------------------------- running

void c_StampScriptInterface::m_InitGlobals() { c_ScriptVM::m_Init(); }

Ref<c_RoomDelegate> c_RoomDelegate::m_Instance() {
    if (!m_main) m_main = bb_New<c_RoomDelegate>();
    return m_main;
}

// This is what a script's registerroom call runs: it hands over the host that m_Run set last, or
// null when no run has set one.
Ref<c_VMValue> c_RoomDelegate::p_Exec2(c_VMScope*, const c_VMArgs&) {
    if (!m_current) return c_VMValue::m_CreateNull();
    return c_VMValue::m_CreateObject(m_current);
}

// Returns true only when the script ran to its end. A missing file, a compile error, a refused
// include or a script that stopped is logged and gives false, and the caller can carry on.
bool c_StampScriptInterface::m_Run(c_RoomGenerator* roomModel, c_DishEngine* dish, const std::string& name) {
    m_InitGlobals();
    const std::string stem = bb_functions_StripExt(name);
    // Lower case makes "Cave.mc" and "cave" share one cache entry, while the file itself is opened
    // with the stem as written.
    const std::string key = bb_text_ToLower(stem);
    Ref<c_StampScriptInterface> host;
    // The cache has two steps, from file name to hash and from hash to host. A stored hash of 0
    // counts as unknown, so that script is read again and then matched by its text below.
    if (auto it = m_fileHashMap.find(key); it != m_fileHashMap.end() && it->second != 0) {
        auto found = m_scriptMap.find(it->second);
        if (found != m_scriptMap.end()) host = found->second;
    }
    if (!host) {
        // Stamp names come from room files and level scripts: they name a
        // file only through the checked join.
        const std::string path = bb_data_JoinChecked("stamps", stem + ".mc");
        const std::string text = path.empty() ? "" : c_Asset::m_txt(path);
        // A name that the join refuses gives an empty path and so ends here too, with the same
        // message as a missing or empty file.
        if (text.empty()) {
            bb_printlog_PrintLog("ERROR: stamp script '" + name + "' not found, stamp skipped");
            return false;
        }
        // The script's own text only has to define initialize; the call added here starts it. The
        // hash and the comparison cover the text with this call.
        const std::string source = text + kEntry;
        const int32_t hash = bb_maths_StringHash(source);
        // The hash only finds a possible match and the full text decides. Two files with the same
        // text share one host, which keeps the name it was first loaded under, and later messages
        // from its verbs use that name.
        if (auto found = m_scriptMap.find(hash); found != m_scriptMap.end() && found->second->m_source == source) {
            host = found->second;
        } else {
            std::string error;
            Ref<c_VMScope> scope = bb_contenthost_Compile(source, true, &error);
            if (!scope) {
                bb_printlog_PrintLog("ERROR: stamp script '" + name + "' skipped: " + error);
                // Nothing has been cached at this point, so the next use of the name reads and
                // compiles the file again.
                return false;
            }
            host = bb_New<c_StampScriptInterface>();
            host->m_name = name;
            host->m_source = source;
            host->m_scope = scope;
        }
        // Two texts with one hash: the second keeps its own host and is
        // read again on every run rather than taking the first one's script.
        const auto placed = m_scriptMap.emplace(hash, host);
        if (placed.first->second == host) m_fileHashMap.emplace(key, hash);
    }

    // Both checks come before the host's state is reset. A host has a single set of rules and
    // candidates, so starting it again while it runs would wipe those of the outer run.
    std::vector<const c_StampScriptInterface*>& running = runningHosts();
    if (std::find(running.begin(), running.end(), host.get()) != running.end()) {
        bb_printlog_PrintLog("ERROR: stamp '" + name + "' includes itself, include skipped");
        return false;
    }
    if (static_cast<int32_t>(running.size()) >= m_MAX_INCLUDE_DEPTH) {
        bb_printlog_PrintLog("ERROR: stamp '" + name + "' included too deeply, include skipped");
        return false;
    }

    // Per-run state starts fresh because the host may have run before. The placement budget
    // belongs to the host, so an included stamp gets a full budget of its own and does not draw on
    // that of the stamp including it.
    host->m_tileset.reset();
    host->m_candidates.reset();
    host->m_rules.clear();
    host->m_placementsLeft = m_maxPlacements;
    host->m_roomModel = roomModel;
    host->m_dish = dish;
    Ref<c_RoomDelegate> delegate = c_RoomDelegate::m_Instance();
    delegate->m_current = host;
    // Every run starts the script from its first statement; the previous run
    // left no variables behind.
    host->m_scope->p_Register("registerroom", delegate);

    // Pushed only for the length of the run, so that an include made by the script, which comes
    // back into m_Run, finds this host in the list.
    running.push_back(host.get());
    std::string error;
    const bool ok = bb_contenthost_Run(host->m_scope, true, &error);
    running.pop_back();
    if (!ok) bb_printlog_PrintLog("ERROR: stamp '" + name + "' stopped: " + error);

    // The cached host outlives the room. Candidates and the rules' used cells are plain pointers
    // to the room's cells, so they are dropped now and not left until the next run.
    host->m_tileset.reset();
    host->m_rules.clear();
    host->m_candidates.reset();
    host->m_roomModel = nullptr;
    host->m_dish = nullptr;
    return ok;
}

// ---------------------------------------------------------------- script side

Ref<c_VMValue> c_StampScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    // The chosen tileset reads as its name ("" when none is chosen).
    if (name == "tileset") return c_VMValue::m_CreateString(m_tileset.value_or(""));
    if (name == "grouplimit") return c_VMValue::m_CreateFloat(static_cast<float>(m_groupLimit));
    bb_printlog_PrintLog("===== ERROR: No context for getting '" + name + "' found in internal stamp object");
    // The language reads a member before it assigns it: a null value lets
    // the assignment reach p_VMSet, which logs it, instead of ending the run.
    return c_VMValue::m_CreateNull();
}

void c_StampScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    if (name == "tileset") {
        const std::string text = value && value->m_kind == c_VMValue::m_String ? value->m_text : "";
        const std::string tileset = bb_text_ToLower(text);
        // Names are matched in lower case. An unknown one clears the earlier choice, so later
        // items that need a tileset are skipped instead of being placed with the old one.
        if (bb_roomrules_TilesetExists(tileset)) m_tileset = tileset;
        else {
            bb_printlog_PrintLog("ERROR: stamp '" + m_name + "' asks for tileset '" + text + "', which does not exist");
            m_tileset.reset();
        }
    } else if (name == "grouplimit") {
        // A value that is not a number becomes 0, which p_RunRules treats as no limit, just like
        // the -1 that nextgroup sets.
        const float n = value && value->m_kind == c_VMValue::m_Float ? value->m_number : 0.0f;
        m_groupLimit = bb_maths_Trunc(n);
    } else {
        bb_printlog_PrintLog("===== ERROR: No context for setting '" + name + "' found in internal stamp object");
    }
}

// Returns a pointer into a table built on the first call and not changed afterwards, so the
// pointer stays valid. The lambdas keep nothing and get the host as an argument, which lets all
// hosts share the table.
const c_StampScriptInterface::c_Verb* c_StampScriptInterface::m_FindVerb(const std::string& name) {
    using Host = c_StampScriptInterface;
    static const std::vector<c_Verb> verbs = [] {
        std::vector<c_Verb> v = {
            {"nextgroup", 1, c_Verb::m_ANY, "room.nextgroup",
             [](Host& h, const std::string&, const c_VMArgs& a) { h.p_NextGroup(a); }},
            {"nextrule", 1, 2, "room.nextrule",
             [](Host& h, const std::string&, const c_VMArgs& a) { h.p_NextRule(a); }},
            {"run_rules", c_Verb::m_ANY, c_Verb::m_ANY, "",
             [](Host& h, const std::string&, const c_VMArgs&) { h.p_RunRules(); }},
            {"include", 1, 1, "room.include",
             [](Host& h, const std::string&, const c_VMArgs& a) {
                 // The included stamp works on the same room and dish but with its own host, so
                 // the including script's group and rules are untouched. The result is ignored: a
                 // failed include is logged and the outer script goes on.
                 m_Run(h.m_roomModel, h.m_dish, bb_functions_StripExt(textArg(a, 0)));
             }},
        };
        // Each kind of rule item is added by the call of its name.
        for (const c_RoomItemType& type : c_RoomItemType::m_All())
            v.push_back({type.m_call, 1, c_Verb::m_ANY, std::string("room.") + type.m_call,
                         [](Host& h, const std::string& call, const c_VMArgs& a) { h.p_AddItem(call, a); }});
        return v;
    }();
    return bb_contenthost_FindVerb<c_Verb>(verbs, name);
}

Ref<c_VMValue> c_StampScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    const c_Verb* verb = m_FindVerb(name);
    if (!verb) {
        bb_printlog_PrintLog("===== ERROR: No context for calling '" + name + "' found in internal object");
        return c_VMValue::m_CreateNull();
    }
    // Must come before the verb runs, since the argument count is checked only here; textArg and
    // numberArg just turn what is missing into "" or 0.
    verb->p_CheckCount(a);
    verb->m_run(*this, name, a);
    return c_VMValue::m_CreateNull();
}

void c_StampScriptInterface::p_NextGroup(const c_VMArgs& a) {
    // Lifts the limit for the new group, so a script has to set grouplimit after nextgroup and
    // before run_rules.
    m_groupLimit = -1;
    t_CellList cells;
    if (m_roomModel)
        for (const auto& c : m_roomModel->m_cells) cells.push_back(c.get());
    // Each argument whittles what the one before it left, so order matters: "floor", "above" gives
    // the cells above floors, while "above", "floor" gives floors that lie above some cell.
    for (size_t i = 0; i < a.size() && !cells.empty(); ++i)
        cells = bb_stampscripts_ApplyWhittleRule(cells, textArg(a, i), nullptr);
    // Set even when no cell is left. An empty group lets p_RunRules do nothing quietly, while
    // having no group at all is logged as an error.
    m_candidates = std::move(cells);
}

void c_StampScriptInterface::p_NextRule(const c_VMArgs& a) {
    // Without a second argument the rule gets -1, and p_ApplyRule counts down only from above 0,
    // so such a rule never runs out.
    const int32_t uses = a.size() > 1 ? bb_maths_Trunc(numberArg(a, 1)) : -1;
    Ref<c_RoomRule> rule = c_RoomRule::m_new(uses);
    const float copies = numberArg(a, 0);
    // A weight of 2.5 gives three entries; the count is bounded so that a
    // huge weight cannot eat the memory.
    constexpr int32_t kMaxCopies = 10000;
    // The entries all refer to one rule, so they share its items, used cells and remaining uses.
    // Rules of weight 3 and 1 fill four entries and are drawn three times in four and one time in
    // four. A weight of 0 or less adds no entry.
    for (int32_t k = 0; static_cast<float>(k) < copies && k < kMaxCopies; ++k) m_rules.push_back(rule);
}

void c_StampScriptInterface::p_AddItem(const std::string& call, const c_VMArgs& a) {
    const std::string item = textArg(a, 0);
    if (m_rules.empty()) {
        bb_printlog_PrintLog("ERROR: stamp '" + m_name + "': " + call + "('" + item +
                             "') comes before any nextrule, item skipped");
        return;
    }
    const c_RoomItemType* type = c_RoomItemType::m_OfCall(call);
    if (type && type->m_needsTileset && !m_tileset) {
        bb_printlog_PrintLog("ERROR: stamp '" + m_name + "': " + call + "('" + item +
                             "') without a tileset, item skipped");
        return;
    }
    std::vector<std::string> whittle;
    for (size_t i = 1; i < a.size(); ++i) whittle.push_back(textArg(a, i));
    // The last entry belongs to the latest rule added, and as its copies are the same object,
    // adding the item once reaches them all. Arguments after the first are the item's own whittle
    // rules, applied in order for each cell.
    m_rules.back()->p_AddItem(call, item, whittle);
}

void c_StampScriptInterface::p_RunRules() {
    if (!m_candidates) {
        bb_printlog_PrintLog("ERROR: tried to run null poly/rule set for room!");
        return;
    }
    if (!m_candidates->empty() && !m_rules.empty()) {
        // Works on a copy, so the loop does not depend on the member staying unchanged while rules
        // are applied.
        const t_CellList candidates = *m_candidates;
        for (c_VoronoiPolygon* cell : candidates) {
            // Held by its own reference on purpose: p_ApplyRule may erase every entry of this rule
            // from the list, and a reference to a list element would then be shifted or destroyed
            // in mid-use.
            Ref<c_RoomRule> rule = m_rules[randomIndex(m_rules.size())];
            p_ApplyRule(rule, cell);
            // The last rule may just have been used up, and randomIndex must not be called with an
            // empty list.
            if (m_rules.empty()) break;
            if (m_groupLimit > 0) {
                // Counts cells tried, whether or not anything was placed. A limit of 3 goes 3, 2,
                // 1 and stops after the third cell; cells are taken in group order, so these are
                // the group's first three.
                const int32_t was = m_groupLimit--;
                if (was == 1) break;
            }
        }
    }
    // A group and its rules serve one run_rules. The group is left empty and not unset, so calling
    // run_rules again without a new nextgroup does nothing and logs nothing.
    m_candidates->clear();
    m_rules.clear();
}

void c_StampScriptInterface::p_ApplyRule(const Ref<c_RoomRule>& rule, c_VoronoiPolygon* cell) {
    if (!rule || !cell || rule->m_items.empty()) return;
    // The placer only borrows the host's tileset and name by pointer, so it must not outlive this
    // call.
    const c_RoomItemPlacer placer{m_dish, m_tileset ? &*m_tileset : nullptr, &m_name};
    bool placed = false;
    for (size_t i = 0; i < rule->m_items.size(); ++i) {
        const c_RoomRuleItem& item = rule->m_items[i];
        const c_RoomItemType* type = c_RoomItemType::m_Of(item.m_kind);
        if (!type) continue;
        // Each item starts again from the drawn cell alone, so its "adjacent" means the neighbours
        // of that cell. Used cells gather over the whole rule, so "untouched" also leaves out
        // cells marked by earlier items and by earlier candidates.
        t_CellList cells{cell};
        for (const std::string& w : item.m_whittle)
            cells = bb_stampscripts_ApplyWhittleRule(cells, w, &rule->m_usedCells);
        for (c_VoronoiPolygon* c : cells) {
            // The count goes to 0, the message is logged once, and -1 then marks it as logged.
            // Kinds that do not count are still placed after that, which is why the loop goes on.
            if (type->m_counts && m_placementsLeft <= 0) {
                if (m_placementsLeft == 0)
                    bb_printlog_PrintLog("ERROR: stamp '" + m_name + "' placed " + bb_text_FromInt(m_maxPlacements) +
                                         " things, the rest are skipped");
                m_placementsLeft = -1;
                continue;
            }
            // Charged before the attempt, so a placement that fails uses up budget too.
            if (type->m_counts) --m_placementsLeft;
            if (!type->m_place(placer, item.m_name, c->m_site)) continue;
            placed = true;
            if (type->m_marksCell) rule->m_usedCells.push_back(c);
        }
    }
    // One use is spent per cell where at least one item was placed, however many there were. With
    // nextrule(3, 2) all three entries leave the list after the second such cell; a cell where
    // nothing could be placed costs no use.
    if (placed && rule->m_usesLeft > 0) {
        if (rule->m_usesLeft-- == 1) m_rules.erase(std::remove(m_rules.begin(), m_rules.end(), rule), m_rules.end());
    }
}

#include "content/brainfile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/scripthandler.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/options.h"
#include "neuro/synapse.h"

namespace {

// A part's id, a whole number above 0; 0 when it has none (missing, not a
// number, not whole, 0 or below, or beyond 32 bits).
int32_t partId(const c_JsonObject& o) {
    Ref<c_JsonValue> v = o.p_Get("id");
    if (!v || !v->p_IsNumber()) return 0;
    const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
    if (!(d >= 1.0 && d <= 2147483647.0) || d != std::floor(d)) return 0;
    return static_cast<int32_t>(d);
}

// Whether the file holds the synapse: one onto a part killed since the last
// upkeep (which drops it) names a part the file does not hold.
bool ontoTheLiving(const c_Synapse& s) { return s.m_postBiobit && !s.m_postRef.expired() && !s.m_postBiobit->m_dead; }

void dropDead(t_BiobitList& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<c_Biobit>& b) { return !b || b->m_dead; }),
               list.end());
}

}  // namespace

Ref<c_JsonObject> c_BrainFile::m_BiobitToJson(const c_Biobit& b) {
    auto o = c_JsonObject::m_new();
    Ref<c_Ganglion> g = b.p_ganglion();
    o->p_SetInt("gang", g ? g->m_index : 0);
    o->p_SetInt("cid", b.m_cell ? b.m_cell->m_id : 0);
    o->p_SetInt("id", b.m_id);
    o->p_SetInt("x", b.m_tile ? bb_maths_Trunc(b.m_tile->m_position->p_x()) : 0);
    o->p_SetInt("y", b.m_tile ? bb_maths_Trunc(b.m_tile->m_position->p_y()) : 0);
    o->p_SetInt("z", b.m_tile ? bb_maths_Trunc(b.m_tile->m_position->p_z()) : 0);
    if (b.m_type == c_BiobitType::m_SOMA) o->p_SetString("name", b.m_name);
    if (b.m_canMove) o->p_SetBool("move", true);
    if (!b.m_canConnect) o->p_SetBool("cxn", false);
    if (!b.m_acceptsConnections) o->p_SetBool("acceptcxn", false);
    if (!b.m_canDelete) o->p_SetBool("del", false);
    if (b.m_hasCustomGraphic) o->p_SetString("gfx", b.m_graphic);
    o->p_SetInt("script", b.m_scriptHash);
    c_Choice::m_AddChoiceListToJson(o, b.m_options);
    if (!b.m_connections.empty()) {
        auto cx = c_JsonArray::m_new();
        for (const c_Biobit* c : b.m_connections) cx->p_Push(c_JsonNumber::m_new(c->m_id));
        o->p_Set("cxns", cx);
    }
    auto syns = c_JsonArray::m_new();
    for (const Ref<c_Synapse>& s : b.m_synapses)
        if (s && ontoTheLiving(*s)) syns->p_Push(s->p_ToJson());
    if (syns->p_Length() > 0) o->p_Set("syns", syns);
    if (b.p_IsBundleBase()) {
        auto members = c_JsonArray::m_new();
        // A member killed since the last upkeep is still listed, but the
        // file does not hold it, so it names only the living.
        for (const c_Biobit* m : b.m_bundle->m_members)
            if (m && m != &b && !m->m_dead) members->p_Push(c_JsonNumber::m_new(m->m_id));
        o->p_Set("bundle", members);
    }
    return o;
}

Ref<c_JsonArray> c_BrainFile::m_StackToJsonArray(t_BiobitList& list) {
    dropDead(list);
    auto array = c_JsonArray::m_new();
    for (const Ref<c_Biobit>& b : list) array->p_Push(m_BiobitToJson(*b));
    return array;
}

std::string c_BrainFile::m_RewriteChannelNames(const std::string& text) {
    static const std::string kCall = "add_channel(\"";
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t at = text.find(kCall, pos);
        if (at == std::string::npos) break;
        const size_t nameStart = at + kCall.size();
        const size_t close = text.find("\")", nameStart);
        const size_t comma = text.find("\",", nameStart);
        const size_t end = std::min(close, comma);
        out.append(text, pos, nameStart - 1 - pos);  // up to the opening quote
        if (end == std::string::npos) {
            out += '"';
            pos = nameStart;
            continue;
        }
        const std::string name = text.substr(nameStart, end - nameStart);
        const std::string key = c_IonChannelScriptInterface::m_ProcessFileName(name);
        if (!c_IonChannelScriptInterface::m_IsSafeKey(key)) {
            out.append(text, nameStart - 1, end + 1 - (nameStart - 1));
        } else {
            c_IonChannelScriptInterface::m_InitGlobals();
            auto it = c_IonChannelScriptInterface::m_fileHashMap->find(key);
            const int32_t hash = it == c_IonChannelScriptInterface::m_fileHashMap->end() ? 0 : it->second;
            out += bb_text_FromInt(hash);
        }
        pos = end + 1;  // after the closing quote
    }
    out.append(text, pos, std::string::npos);
    return out;
}

Ref<c_JsonArray> c_BrainFile::m_BioListToScriptArray(t_BiobitList& list) {
    dropDead(list);
    c_BiobitScriptInterface::m_InitGlobals();
    std::map<int32_t, std::string> map;
    std::set<int32_t> missing;
    for (const Ref<c_Biobit>& b : list) {
        const int32_t hash = b->m_scriptHash;
        if (map.count(hash) || missing.count(hash)) continue;
        Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_GetFromHash(hash);
        if (!host) {
            bb_printlog_PrintLog("ERROR: thought we had script hash " + bb_text_FromInt(hash) + " but it was null!");
            missing.insert(hash);
            continue;
        }
        map[hash] = host->m_source;
    }
    for (auto& [hash, text] : map) text = m_RewriteChannelNames(text);
    return bb_scripthandler_ScriptMapToScriptArray(map);
}

Ref<c_JsonArray> c_BrainFile::m_ChannelScriptArray(t_BiobitList& list) {
    dropDead(list);
    // The channel a synapse the file leaves out gave its pre-synaptic part
    // goes with it at the next upkeep: no script only it used is carried.
    std::set<const c_IonChannel*> leaving;
    for (const Ref<c_Biobit>& b : list)
        for (const Ref<c_Synapse>& s : b->m_synapses)
            if (s && !ontoTheLiving(*s)) leaving.insert(s->m_preChannel.get());
    std::map<int32_t, std::string> map;
    for (const Ref<c_Biobit>& b : list) {
        for (const Ref<c_IonChannel>& ch : b->m_channels) {
            if (!ch || map.count(ch->m_scriptHash) || leaving.count(ch.get())) continue;
            const std::string source = c_IonChannelScriptInterface::m_GetSource(ch->m_scriptHash);
            // A channel that no cached script built (hash 0, or a cache
            // emptied since) has nothing to carry.
            if (source.empty()) continue;
            map[ch->m_scriptHash] = source;
        }
    }
    return bb_scripthandler_ScriptMapToScriptArray(map);
}

void c_BrainFile::m_CacheScripts(const Ref<c_JsonArray>& cellScripts, const Ref<c_JsonArray>& channelScripts) {
    for (const auto& [hash, source] : bb_scripthandler_ScriptArrayToScriptMap(channelScripts))
        c_IonChannelScriptInterface::m_AddScriptFromRaw(source, hash);
    for (const auto& [hash, source] : bb_scripthandler_ScriptArrayToScriptMap(cellScripts))
        c_BiobitScriptInterface::m_AddScriptFromRaw(source, hash);
}

std::vector<Ref<c_JsonObject>> c_BrainFile::m_TakenParts(const c_JsonArray& array, int32_t* highestGanglion) {
    // Objects that can be read at all, bounded in number and ganglia, each
    // with an id of its own: connections, bundles and synapses name parts by
    // id, so a part without one, or with one another part took first, would
    // make them ambiguous.
    std::vector<Ref<c_JsonObject>> objects;
    std::set<int32_t> ids;
    int32_t highest = 0;
    for (int32_t i = 0; i < array.p_Length(); ++i) {
        // The check reads every part of the largest brains on the updating
        // thread: the line's text is made only when it is logged.
        auto leftOut = [i](const std::string& why) {
            bb_printlog_PrintLog("ERROR: brain part " + bb_text_FromInt(i) + why + "; left out");
        };
        Ref<c_JsonObject> o = array.p_GetObject(i);
        if (!o) {
            leftOut(" is not an object");
            continue;
        }
        const int32_t gang = o->p_GetInt("gang", 0);
        if (gang < 0 || gang >= m_MAX_GANGLIA) {
            leftOut(" names ganglion " + bb_text_FromInt(gang));
            continue;
        }
        const int32_t id = partId(*o);
        if (id == 0) {
            Ref<c_JsonValue> given = o->p_Get("id");
            leftOut(given ? " has the id " + bb_json_Print(given) + ", not a whole number above 0" : " has no id");
            continue;
        }
        if (!ids.insert(id).second) {
            leftOut(" repeats the id " + bb_text_FromInt(id));
            continue;
        }
        if (static_cast<int32_t>(objects.size()) >= c_Brain::m_MAX_BIOBITS) {
            bb_printlog_PrintLog("ERROR: brain has more than " + bb_text_FromInt(c_Brain::m_MAX_BIOBITS) +
                                 " parts; the rest is left out");
            break;
        }
        highest = std::max(highest, gang);
        objects.push_back(o);
    }
    if (highestGanglion) *highestGanglion = highest;
    return objects;
}

Ref<c_Biobit> c_BrainFile::m_PreparePart(const Ref<c_JsonObject>& o, const Ref<c_Cell>& cell) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_id = o->p_GetInt("id", 0);
    b->m_cell = cell;
    if (cell) cell->p_AddBiobit(b.get());
    b->m_canMove = o->p_GetBool("move", false);
    b->m_canConnect = o->p_GetBool("cxn", true);
    b->m_acceptsConnections = o->p_GetBool("acceptcxn", true);
    b->m_canDelete = o->p_GetBool("del", true);
    b->m_scriptHash = o->p_GetInt("script", 0);
    const t_ChoiceList options = c_Choice::m_CreateChoiceListFromJson(o);
    b->p_InitProperties(&options);
    return b;
}

Ref<c_HexTile> c_BrainFile::m_TileOf(const c_Ganglion& ganglion, const c_JsonObject& o) {
    return ganglion.p_TileAtCoord2(o.p_GetInt("x", 0), o.p_GetInt("y", 0), o.p_GetInt("z", 0));
}

std::vector<std::pair<int32_t, int32_t>> c_BrainFile::m_MembersWithoutATile(const std::vector<c_BrainFilePart>& made) {
    // A bundle's member stands on a tile of its own. A file the game did
    // not write may put one off the ganglion or on a tile another part
    // holds; that member is left out before anything links to it, so no
    // part lacks a tile or shares one with a soma.
    std::map<std::pair<int32_t, const c_HexTile*>, int32_t> standing;  // parts on each tile
    std::map<int32_t, const c_BrainFilePart*> byId;
    for (const c_BrainFilePart& p : made) {
        if (p.m_tile) ++standing[{p.m_ganglion, p.m_tile}];
        byId.emplace(p.m_id, &p);
    }
    std::vector<std::pair<int32_t, int32_t>> without;
    for (const c_BrainFilePart& base : made) {
        Ref<c_JsonArray> members = base.m_object->p_GetArray("bundle");
        for (int32_t i = 0; members && i < members->p_Length(); ++i) {
            auto it = byId.find(members->p_GetInt(i, 0));
            if (it == byId.end() || it->second == &base) continue;
            const c_BrainFilePart& m = *it->second;
            if (m.m_tile && standing[{m.m_ganglion, m.m_tile}] == 1) continue;
            if (m.m_tile) --standing[{m.m_ganglion, m.m_tile}];
            without.emplace_back(m.m_id, base.m_id);
            byId.erase(it);
        }
    }
    return without;
}

t_BiobitList c_BrainFile::m_JsonToBiobitList(const Ref<c_JsonArray>& array, const Ref<c_Brain>& brain) {
    t_BiobitList result;
    if (!array || !brain) return result;

    // The old brain goes as a whole: its biobits are killed and let go, so
    // none is left in a cell or on a tile.
    for (const Ref<c_Biobit>& b : t_BiobitList(brain->m_biobits)) {
        b->p_Kill();
        b->p_Unlink();
    }
    brain->m_biobits.clear();
    for (const Ref<c_Ganglion>& g : std::vector<Ref<c_Ganglion>>(brain->m_ganglia)) brain->p_DestroyGanglion(g, true);

    int32_t highest = 0;
    const std::vector<Ref<c_JsonObject>> objects = m_TakenParts(*array, &highest);
    for (int32_t i = 0; i <= highest; ++i) brain->p_AddNewGanglion();
    brain->p_SetCurrentGanglion(brain->m_ganglia.front());

    std::map<int32_t, std::pair<Ref<c_Biobit>, Ref<c_JsonObject>>> byId;
    std::vector<std::pair<Ref<c_Biobit>, Ref<c_JsonObject>>> made;
    std::vector<c_BrainFilePart> placed;
    for (const Ref<c_JsonObject>& o : objects) {
        const int32_t id = o->p_GetInt("id", 0);
        const int32_t hash = o->p_GetInt("script", 0);
        Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_GetFromHash(hash);
        if (!host) {
            bb_printlog_PrintLog("ERROR: brain part " + bb_text_FromInt(id) + " needs cell script " +
                                 bb_text_FromInt(hash) + ", which the file does not carry; left out");
            continue;
        }
        Ref<c_Biobit> b = m_PreparePart(o, brain->p_GetCellByID(o->p_GetInt("cid", 0)));
        if (!host->p_Execute(b)) {
            bb_printlog_PrintLog("ERROR: brain part " + bb_text_FromInt(id) + " left out: its cell script failed");
            b->p_Unlink();
            continue;
        }
        const int32_t gang = o->p_GetInt("gang", 0);
        Ref<c_HexTile> tile = m_TileOf(*brain->m_ganglia[static_cast<size_t>(gang)], *o);
        if (tile) b->p_PlaceAtTile(tile, true);
        if (o->p_Contains("gfx")) {
            b->m_graphic = o->p_GetString("gfx", "");
            b->m_hasCustomGraphic = true;
        }
        result.push_back(b);
        made.emplace_back(b, o);
        byId.emplace(id, std::make_pair(b, o));
        placed.push_back({id, gang, tile.get(), o});
    }

    std::set<int32_t> misplaced;
    for (const auto& [member, base] : m_MembersWithoutATile(placed)) {
        bb_printlog_PrintLog("ERROR: brain part " + bb_text_FromInt(member) + " of the bundle of " +
                             bb_text_FromInt(base) + " has no tile of its own; left out");
        byId[member].first->p_Unlink();
        misplaced.insert(member);
        byId.erase(member);
    }
    if (!misplaced.empty()) {
        std::erase_if(made, [&](const auto& entry) { return misplaced.count(entry.first->m_id) > 0; });
        std::erase_if(result, [&](const Ref<c_Biobit>& b) { return misplaced.count(b->m_id) > 0; });
    }

    auto find = [&byId](int32_t id) -> c_Biobit* {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second.first.get();
    };
    for (const auto& [b, o] : made) {
        if (Ref<c_JsonArray> cx = o->p_GetArray("cxns")) {
            for (int32_t i = 0; i < cx->p_Length(); ++i) {
                c_Biobit* other = find(cx->p_GetInt(i, 0));
                if (!other || other == b.get()) {
                    bb_printlog_PrintLog("ERROR: brain part " + bb_text_FromInt(b->m_id) +
                                         " connects to missing part " + bb_text_FromInt(cx->p_GetInt(i, 0)) +
                                         "; connection left out");
                    continue;
                }
                c_Biobit::m_Connect(b.get(), other);
            }
        }
        if (Ref<c_JsonArray> syns = o->p_GetArray("syns")) {
            for (int32_t i = 0; i < syns->p_Length(); ++i) {
                Ref<c_Synapse> s = c_Synapse::m_CreateFromJson(syns->p_GetObject(i), result);
                if (s) b->m_synapses.push_back(s);
            }
            b->m_changeCountdown = 2;
        }
        if (Ref<c_JsonArray> members = o->p_GetArray("bundle")) {
            // A base's cell script queues the members it grows
            // ("add_to_bundle") and so has made the base a bundle of its own
            // already; the file's members are grown, so that bundle takes
            // them and nothing stays queued.
            Ref<c_Bundle> bundle = b->m_bundle;
            if (bundle && bundle->p_GetBaseBit() == b.get() && bundle->m_members.size() == 1) {
                bundle->m_pendingTypes.clear();
                bundle->m_pendingDirections.clear();
            } else {
                bundle = c_Bundle::m_Create(b.get());
            }
            for (int32_t i = 0; i < members->p_Length(); ++i) {
                c_Biobit* m = find(members->p_GetInt(i, 0));
                if (!m && misplaced.count(members->p_GetInt(i, 0))) continue;
                if (!m) {
                    bb_printlog_PrintLog("ERROR: bundle of " + bb_text_FromInt(b->m_id) + " names missing part " +
                                         bb_text_FromInt(members->p_GetInt(i, 0)) + "; left out");
                    continue;
                }
                bundle->p_AddBiobit2(m, nullptr);
            }
        }
    }

    for (const Ref<c_Biobit>& b : result) {
        if (b->m_type != c_BiobitType::m_SOMA) continue;
        b->p_CalculateSomaDistances(0, nullptr);
        for (c_Biobit* n : b->p_GetEntireNeurite(nullptr, true)) n->m_name = b->m_name;
        if (b->m_cell) b->m_cell->p_SetupSolver();
    }
    brain->m_biobits = result;
    return result;
}

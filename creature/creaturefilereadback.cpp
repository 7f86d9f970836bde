#include "creature/creaturefilereadback.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "content/brainfile.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/hostutil.h"
#include "core/digest.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creaturefilebuild.h"
#include "creature/creaturefileread.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "scene2d/polygon.h"
#include "scene2d/zellight.h"

namespace {

using Steps = c_CreatureFileSteps;
using t_ChannelCache = std::map<int32_t, Ref<c_IonChannelScriptInterface>>;

// What a run of a cell script on a part came to, as far as the rest of a
// build reads it: whether the part is made, the "simulate_axons" it left
// its cell, the channel scripts it dropped (a channel script that fails is
// dropped from its cache), and the first lines it logged.
struct c_RunVerdict {
    bool m_made = false;
    bool m_simulateAxons = false;
    std::vector<int32_t> m_droppedChannels;
    std::vector<std::string> m_lines;
};

// Lines of one run kept for a verdict: enough to tell why it failed.
constexpr size_t k_LINES_KEPT = 20;
// Verdicts kept, the oldest forgotten first: more than the distinct runs
// of several creatures of the most cell scripts a file holds.
constexpr size_t k_VERDICTS_KEPT = 4096;

// The runs' verdicts by what decides a run (see the header).
class c_RunVerdicts {
public:
    static c_RunVerdicts& m_Main() {
        static c_RunVerdicts verdicts;
        return verdicts;
    }
    const c_RunVerdict* p_Find(const std::string& key) const {
        auto it = m_verdicts.find(key);
        return it == m_verdicts.end() ? nullptr : &it->second;
    }
    void p_Keep(const std::string& key, c_RunVerdict verdict) {
        if (p_Find(key)) return;
        if (m_order.size() >= k_VERDICTS_KEPT) {
            m_verdicts.erase(m_order.front());
            m_order.pop_front();
        }
        m_verdicts.emplace(key, std::move(verdict));
        m_order.push_back(key);
    }
    void p_Forget() {
        m_verdicts.clear();
        m_order.clear();
    }

private:
    std::map<std::string, c_RunVerdict> m_verdicts;
    std::deque<std::string> m_order;  // oldest first
};

std::string digestOf(std::string_view text) {
    const t_Sha256 d = bb_digest_Sha256(text);
    return std::string(d.begin(), d.end());
}

// The brain parts' runs of one judgement, in the build's order.
class c_PartRuns {
public:
    explicit c_PartRuns(const std::vector<Ref<c_JsonObject>>& parts) {
        // The game's own scripts cannot fail: a brain that runs only them
        // needs no run judged.
        for (const Ref<c_JsonObject>& o : parts) {
            Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_GetFromHash(o->p_GetInt("script", 0));
            if (host && host->m_untrusted) m_judged = true;
        }
        if (!m_judged) return;
        m_brain = c_Brain::m_new();
        p_ReadChannels();
    }

    // Whether the part is made when the host's script runs on it.
    bool p_Made(const Ref<c_JsonObject>& o, c_BiobitScriptInterface& host) {
        if (!m_judged) return true;
        Ref<c_Biobit> part = c_BrainFile::m_PreparePart(o, m_brain->p_GetCellByID(o->p_GetInt("cid", 0)));
        const std::string key = p_ScriptOf(host) + m_channels + c_BiobitScriptInterface::m_RunInputs(*part);
        c_RunVerdicts& verdicts = c_RunVerdicts::m_Main();
        const c_RunVerdict* kept = verdicts.p_Find(key);
        const c_RunVerdict verdict = kept ? *kept : p_Run(host, part, key);
        if (kept) p_Follow(host, *part, verdict);
        part->p_Unlink();
        return verdict.m_made;
    }

private:
    bool m_judged = false;
    // Where the stand-in parts' cells live, one a cell id as in a build.
    Ref<c_Brain> m_brain;
    // The digest of the channel scripts cached now (their keys and trust).
    std::string m_channels;
    std::map<const c_BiobitScriptInterface*, std::string> m_scripts;

    void p_ReadChannels() {
        std::string cached;
        for (const auto& [key, host] : *c_IonChannelScriptInterface::m_scriptMap) {
            cached += bb_text_FromInt(key);
            cached += host && host->m_untrusted ? 'u' : 'g';
            cached += bb_text_FromInt(host ? static_cast<int64_t>(host->m_source.size()) : -1);
            cached += ';';
        }
        m_channels = digestOf(cached);
    }

    const std::string& p_ScriptOf(const c_BiobitScriptInterface& host) {
        std::string& d = m_scripts[&host];
        if (d.empty()) d = digestOf(host.m_source) + (host.m_untrusted ? 'u' : 'g');
        return d;
    }

    // The run itself, its verdict kept unless it cached a channel script.
    c_RunVerdict p_Run(c_BiobitScriptInterface& host, const Ref<c_Biobit>& part, const std::string& key) {
        const t_ChannelCache before = *c_IonChannelScriptInterface::m_scriptMap;
        c_RunVerdict verdict;
        {
            c_PrintLogQuiet lines;
            verdict.m_made = host.p_Execute(part);
            const std::vector<std::string>& held = lines.p_Held();
            verdict.m_lines.assign(held.begin(), held.begin() + std::min(held.size(), k_LINES_KEPT));
            lines.p_Release();
        }
        verdict.m_simulateAxons = part->m_cell && part->m_cell->m_simulateAxons;
        const t_ChannelCache& after = *c_IonChannelScriptInterface::m_scriptMap;
        bool added = false;
        for (const auto& [k, h] : after) {
            auto it = before.find(k);
            if (it == before.end() || it->second != h) added = true;
        }
        for (const auto& [k, h] : before) {
            auto it = after.find(k);
            if (it == after.end() || it->second != h) verdict.m_droppedChannels.push_back(k);
        }
        if (!added) c_RunVerdicts::m_Main().p_Keep(key, verdict);
        if (added || !verdict.m_droppedChannels.empty()) p_ReadChannels();
        return verdict;
    }

    // A run kept from before, followed as a build would see it run: its
    // lines, its cell's setting, the scripts it dropped.
    void p_Follow(c_BiobitScriptInterface& host, c_Biobit& part, const c_RunVerdict& verdict) {
        for (const std::string& line : verdict.m_lines) bb_printlog_PrintLog(line);
        if (part.m_cell) part.m_cell->m_simulateAxons = verdict.m_simulateAxons;
        for (int32_t k : verdict.m_droppedChannels) c_IonChannelScriptInterface::m_scriptMap->erase(k);
        if (!verdict.m_droppedChannels.empty()) p_ReadChannels();
        if (!verdict.m_made) bb_contenthost_CacheDrop(c_BiobitScriptInterface::m_scriptMap.get(), host.m_hash, &host);
    }
};

}  // namespace

void c_CreatureFileReadBack::m_ForgetRuns() { c_RunVerdicts::m_Main().p_Forget(); }

std::string c_CreatureFileReadBack::p_Judge() {
    std::string why = Steps::m_CacheLightScripts(m_r);
    if (why.empty()) why = p_JudgeBrain();
    if (why.empty()) why = p_JudgeParts();
    if (why.empty()) why = Steps::m_LightScriptsStand(m_r);
    if (why.empty()) why = p_JudgeCells();
    return why;
}

std::string c_CreatureFileReadBack::p_JudgeBrain() {
    std::string why = Steps::m_CacheBrainScripts(m_r);
    if (!why.empty()) return why;
    // The parts a build takes, each made or not by its run, and placed on
    // the tile of its place; every ganglion has the tiles of the first.
    const std::vector<Ref<c_JsonObject>> objects = c_BrainFile::m_TakenParts(*m_r.m_biobits, nullptr);
    Ref<c_Brain> brain = c_Brain::m_new();
    const c_Ganglion& ganglion = *brain->m_ganglia.front();
    c_PartRuns runs(objects);
    std::vector<c_BrainFilePart> made;
    for (const Ref<c_JsonObject>& o : objects) {
        Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_GetFromHash(o->p_GetInt("script", 0));
        if (!host || !runs.p_Made(o, *host)) continue;
        made.push_back({o->p_GetInt("id", 0), o->p_GetInt("gang", 0), c_BrainFile::m_TileOf(ganglion, *o).get(), o});
    }
    std::set<int32_t> lost;
    for (const auto& [member, base] : c_BrainFile::m_MembersWithoutATile(made)) lost.insert(member);
    for (const c_BrainFilePart& p : made)
        if (!lost.count(p.m_id)) m_cells.insert(p.m_id);
    int32_t synapses = 0;
    for (const c_BrainFilePart& p : made) {
        if (lost.count(p.m_id)) continue;
        Ref<c_JsonArray> syns = p.m_object->p_GetArray("syns");
        for (int32_t k = 0; syns && k < syns->p_Length(); ++k)
            if (p_SynapseMade(syns->p_GetObject(k))) ++synapses;
    }
    why = Steps::m_BrainScriptsStand(m_r);
    if (!why.empty()) return why;
    if (static_cast<int32_t>(m_cells.size()) != m_r.m_biobitCount) return Steps::m_BRAIN_PART_LOST;
    if (synapses != m_r.m_synapseCount) return Steps::m_SYNAPSE_LOST;
    return "";
}

bool c_CreatureFileReadBack::p_SynapseMade(const Ref<c_JsonObject>& synapse) {
    if (!synapse) return false;
    if (!m_cells.count(c_Synapse::m_EndIdFromJson(*synapse, true)) ||
        !m_cells.count(c_Synapse::m_EndIdFromJson(*synapse, false)))
        return false;
    auto made = [this](int32_t key) { return p_ChannelMade(key); };
    const bool pre = c_Synapse::m_EndChannelsFromJson(*synapse, true, made);
    const bool post = c_Synapse::m_EndChannelsFromJson(*synapse, false, made);
    return pre && post;
}

bool c_CreatureFileReadBack::p_ChannelMade(int32_t key) {
    const auto& cache = *c_IonChannelScriptInterface::m_scriptMap;
    auto it = cache.find(key);
    if (it == cache.end() || !it->second || !it->second->m_scope) return false;
    // The game's own channel scripts run unchecked and cannot fail.
    if (!it->second->m_untrusted || m_channelRuns.count(key)) return true;
    Ref<c_Biobit> holder = c_Biobit::m_new();
    if (!c_IonChannel::m_CreateFromHash(holder.get(), key, "")) return false;
    m_channelRuns.insert(key);
    return true;
}

bool c_CreatureFileReadBack::p_LightMade(int32_t key) {
    auto it = m_lightRuns.find(key);
    if (it != m_lightRuns.end()) return it->second;
    const bool made = c_ZelLight::m_Create2(key) != nullptr;
    m_lightRuns.emplace(key, made);
    return made;
}

std::string c_CreatureFileReadBack::p_JudgeParts() {
    for (size_t i = 0; i < m_r.m_parts.size(); ++i) {
        const c_CreatureFilePart& p = m_r.m_parts[i];
        const std::string where = bb_creaturefile_PartWhere(static_cast<int32_t>(i));
        const std::vector<Ref<c_Polygon>> polygons = Steps::m_Outline(p);
        if (polygons.empty()) return Steps::m_RoundWithoutDrawing(where);
        // Each piece is a fixture of the part's body; one that makes no
        // physics shape is left out, and the body is refused.
        b2PolygonShape shape;
        for (const Ref<c_Polygon>& piece : polygons)
            if (!piece || !c_Branch::m_ConvexShape(piece->m_vertices, shape)) return Steps::m_OutlineMakesNoBody(where);
        if (p.m_hull) {
            Ref<c_Polygon> hull = Steps::m_Hull(*p.m_hull);
            if (!hull || !c_Branch::m_ConvexShape(hull->m_vertices, shape)) return Steps::m_HullMakesNoOutline(where);
        }
        if (p.m_organ && p.m_organ->m_known && !p_CellKept(p.m_organ->m_cell))
            return Steps::m_MissingCell(where + " organ", p.m_organ->m_cell);
        if (p.m_lights) {
            int32_t made = 0;
            for (int32_t key : p.m_lightScripts)
                if (p_LightMade(key)) ++made;
            if (made != p.m_lights->p_Length()) return Steps::m_LightMissingOrFailing(where);
        }
    }
    return "";
}

std::string c_CreatureFileReadBack::p_JudgeCells() const {
    for (const c_CreatureFilePhotophore& ph : m_r.m_photophores)
        if (!p_CellKept(ph.m_cell)) return Steps::m_MissingCell(Steps::m_PHOTOPHORE, ph.m_cell);
    for (size_t i = 0; i < m_r.m_muscles.size(); ++i)
        if (!p_CellKept(m_r.m_muscles[i].m_cell))
            return Steps::m_MissingCell(bb_creaturefile_MuscleWhere(static_cast<int32_t>(i)), m_r.m_muscles[i].m_cell);
    return "";
}

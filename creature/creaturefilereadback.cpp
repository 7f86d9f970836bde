#include "creature/creaturefilereadback.h"

#include <box2d/box2d.h>

#include <utility>
#include <vector>

#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "core/json.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creaturefilebuild.h"
#include "creature/creaturefileread.h"
#include "creature/organkinds.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/channel.h"
#include "scene2d/polygon.h"
#include "scene2d/zellight.h"

namespace {

using Steps = c_CreatureFileSteps;

// A cell script of the game's own, which runs unchecked.
bool ownCellScript(int32_t key) {
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_GetFromHash(key);
    return host && !host->m_untrusted;
}

}  // namespace

bool c_CreatureFileReadBack::p_Settles() const {
    for (int32_t i = 0; i < m_r.m_biobits->p_Length(); ++i) {
        Ref<c_JsonObject> o = m_r.m_biobits->p_GetObject(i);
        if (!o || !ownCellScript(o->p_GetInt("script", 0))) return false;
    }
    for (const c_CreatureFilePart& p : m_r.m_parts) {
        if (!p.m_organ || !p.m_organ->m_known || p.m_organ->m_cell != 0) continue;
        const c_OrganKind* kind = c_OrganKind::m_Find(bb_text_ToLower(p.m_organ->m_type));
        if (kind && kind->m_role) return false;
    }
    return true;
}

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
    // Every brain part is made (the first pass found each one's cell script
    // cached, and one of the game's own cannot fail) and stands on the tile
    // of its place, when the ganglion has one there; every ganglion has the
    // same tiles.
    Ref<c_Brain> brain = c_Brain::m_new();
    const c_Ganglion& ganglion = *brain->m_ganglia.front();
    struct Part {
        int32_t id = 0;
        int32_t ganglion = 0;
        const c_HexTile* tile = nullptr;
        Ref<c_JsonObject> o;
        bool lost = false;
    };
    std::vector<Part> parts(static_cast<size_t>(m_r.m_biobits->p_Length()));
    std::map<std::pair<int32_t, const c_HexTile*>, int32_t> standing;  // parts on each tile
    std::map<int32_t, Part*> byId;
    for (size_t i = 0; i < parts.size(); ++i) {
        Part& p = parts[i];
        p.o = m_r.m_biobits->p_GetObject(static_cast<int32_t>(i));
        p.id = p.o->p_GetInt("id", 0);
        p.ganglion = p.o->p_GetInt("gang", 0);
        Ref<c_HexTile> tile =
            ganglion.p_TileAtCoord2(p.o->p_GetInt("x", 0), p.o->p_GetInt("y", 0), p.o->p_GetInt("z", 0));
        p.tile = tile.get();
        if (p.tile) ++standing[{p.ganglion, p.tile}];
        byId.emplace(p.id, &p);
    }
    // A bundle's member needs a tile of its own; one without is left out
    // and leaves its tile, in the order the bundles name them.
    for (Part& base : parts) {
        Ref<c_JsonArray> members = base.o->p_GetArray("bundle");
        for (int32_t k = 0; members && k < members->p_Length(); ++k) {
            auto it = byId.find(members->p_GetInt(k, 0));
            if (it == byId.end() || it->second == &base) continue;
            Part& m = *it->second;
            if (m.tile && standing[{m.ganglion, m.tile}] == 1) continue;
            if (m.tile) --standing[{m.ganglion, m.tile}];
            m.lost = true;
            byId.erase(it);
        }
    }
    int32_t kept = 0;
    for (const Part& p : parts)
        if (!p.lost) {
            m_cells.insert(p.id);
            ++kept;
        }
    int32_t synapses = 0;
    for (const Part& p : parts) {
        if (p.lost) continue;
        Ref<c_JsonArray> syns = p.o->p_GetArray("syns");
        for (int32_t k = 0; syns && k < syns->p_Length(); ++k)
            if (p_SynapseMade(syns->p_GetObject(k))) ++synapses;
    }
    why = Steps::m_BrainScriptsStand(m_r);
    if (!why.empty()) return why;
    if (kept != m_r.m_biobitCount) return Steps::m_BRAIN_PART_LOST;
    if (synapses != m_r.m_synapseCount) return Steps::m_SYNAPSE_LOST;
    return "";
}

bool c_CreatureFileReadBack::p_SynapseMade(const Ref<c_JsonObject>& synapse) {
    if (!synapse) return false;
    if (!m_cells.count(synapse->p_GetInt("pre", 0)) || !m_cells.count(synapse->p_GetInt("post", 0))) return false;
    // Both ends' channels are made, also when the first end's fail.
    const bool pre = p_ChannelsMade(synapse->p_GetArray("prechns"));
    const bool post = p_ChannelsMade(synapse->p_GetArray("postchns"));
    return pre && post;
}

bool c_CreatureFileReadBack::p_ChannelsMade(const Ref<c_JsonArray>& keys) {
    if (!keys) return false;
    // The first channel that cannot be made ends the end's list.
    for (int32_t k = 0; k < keys->p_Length(); ++k)
        if (!p_ChannelMade(keys->p_GetInt(k, 0))) return false;
    return keys->p_Length() > 0;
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

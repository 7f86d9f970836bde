/*
 * Turns cell scripts into cell types and cell types into biobits. m_Get runs a script once on a
 * throwaway prototype, keeps its options and name, and stores the type in the shared m_types.
 * p_Make then creates one biobit, runs the script on it and passes it to p_GrowBundle, which comes
 * back through m_Get and p_Make for each member the script queued. p_ClaimTiles walks the same
 * tree of members without changing the brain, so p_FitsAt, p_Repaint and m_RoomFor can tell
 * beforehand whether a whole bundle has room.
 */
#include "content/biobitgenerator.h"

#include <algorithm>

#include "content/cellscripts.h"
#include "core/printlog.h"
#include "core/text.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"

Ref<c_BiobitGenerator> c_BiobitGenerator::m_Get(const std::string& name) {
    const std::string key = bb_text_ToLower(name);
    auto it = m_types.find(key);
    if (it != m_types.end()) return it->second;
    auto type = bb_New<c_BiobitGenerator>();
    type->m_name = name;
    c_BiobitScriptInterface::m_InitGlobals();
    type->m_host = c_BiobitScriptInterface::m_CreateFromFile(name);
    if (type->m_host) {
        // A prototype run gives the options the script offers. It is
        // checked: a fault in the script (a missing function, a wrong
        // argument count) skips the type with a logged line.
        Ref<c_Biobit> prototype = c_Biobit::m_new();
        type->m_host->m_checkNextRun = true;
        prototype->p_InitProperties2(type->m_host.get(), nullptr);
        if (type->m_host->m_lastRunFailed) {
            bb_printlog_PrintLog("ERROR: cell type '" + name + "' skipped; its cells start with the defaults");
            type->m_host = nullptr;
        } else {
            type->m_options = c_Choice::m_CopyList(prototype->m_options);
            type->m_typeName = prototype->m_name;
        }
        // The prototype is unlinked whether or not the run failed, and only after its options and
        // name have been copied.
        prototype->p_Unlink();
    } else {
        bb_printlog_PrintLog("ERROR: no cell script '" + name + "'; its cells start with the defaults");
    }
    // A type without a usable script is stored too, with a null host, so later requests for the
    // name find it here instead of reading and logging again.
    m_types[key] = type;
    // emplace leaves an existing entry alone, so a type name never takes a key that is already in
    // use. A script asked for as "Foo" that names its cells "Bar" is found under "foo" and, if
    // that key was free, under "bar".
    if (type->m_host && !type->m_typeName.empty()) m_types.emplace(bb_text_ToLower(type->m_typeName), type);
    return type;
}

void c_BiobitGenerator::m_Clear() { m_types.clear(); }

void c_BiobitGenerator::p_ImprintBiobitProperties(const Ref<c_Biobit>& soma) {
    if (!soma || !soma->p_soma()) return;
    soma->p_InitProperties2(m_host.get(), &m_options);
    if (soma->m_cell) soma->m_cell->m_needsSolverSetup = true;
    soma->p_MadeChange();
}

Ref<c_Biobit> c_BiobitGenerator::p_MakeBiobit(const Ref<c_Brain>& brain, const Ref<c_HexTile>& tile,
                                              const Ref<c_Biobit>& parent, std::vector<Ref<c_Biobit>>* list) {
    return p_Make(brain, tile, parent, list, 0);
}

bool c_BiobitGenerator::p_FitsAt(const c_HexTile* tile, const c_Biobit* replacing) const {
    Ref<c_Ganglion> g = tile ? tile->p_ganglion() : nullptr;
    if (!g) return false;
    std::vector<const c_HexTile*> claimed;
    return p_ClaimTiles(*g, *tile->m_position, 0, replacing, claimed);
}

bool c_BiobitGenerator::p_Repaint(const Ref<c_Brain>& brain, const Ref<c_Biobit>& soma) {
    // Room is checked before the first change, because the imprint below is not undone. Passing
    // the soma itself makes its own tile count as free, while biobits standing on the members'
    // tiles still refuse the repaint.
    if (!brain || !soma || !soma->p_soma() || !p_FitsAt(soma->m_tile.get(), soma.get())) return false;
    p_ImprintBiobitProperties(soma);
    // The imprint ran the script, which left the new members queued in the soma's bundle; this
    // call builds them.
    p_GrowBundle(brain, soma, nullptr, 0);
    return true;
}

bool c_BiobitGenerator::m_RoomFor(const c_Ganglion& g, const std::vector<std::string>& types) {
    std::vector<const c_HexTile*> claimed;
    for (const std::string& name : types) {
        const Ref<c_BiobitGenerator> type = m_Get(name);
        bool placed = false;
        for (const Ref<c_HexTile>& tile : g.m_tiles) {
            // Each attempt works on a copy, because a claim that fails part way has already added
            // tiles to its list. Only a successful attempt is kept, and an earlier cell's place is
            // never reconsidered.
            std::vector<const c_HexTile*> trial = claimed;
            if (!type->p_ClaimTiles(g, *tile->m_position, 0, nullptr, trial)) continue;
            claimed = std::move(trial);
            placed = true;
            break;
        }
        if (!placed) return false;
    }
    return true;
}

// Mirrors p_Make: the script runs on a prototype to learn the members it
// queues, and each member claims the tile at its direction from this one,
// down to the depth p_Make builds to.
bool c_BiobitGenerator::p_ClaimTiles(const c_Ganglion& g, const c_Vector3& at, int32_t depth, const c_Biobit* replacing,
                                     std::vector<const c_HexTile*>& claimed) const {
    Ref<c_HexTile> tile = g.p_TileAtCoord(at);
    if (!tile) return false;
    // Only the base may stand on an occupied tile, and only when the soma being replaced is the
    // sole biobit there.
    const bool own = depth == 0 && replacing && tile->m_biobits.size() == 1 && tile->m_biobits.front() == replacing;
    if (!tile->m_biobits.empty() && !own) return false;
    if (std::find(claimed.begin(), claimed.end(), tile.get()) != claimed.end()) return false;
    // The tile is claimed before the members are looked at, so a member whose direction leads back
    // to its base, or onto another member's tile, is refused. Claims are not taken back on
    // failure, so the caller must discard the list then.
    claimed.push_back(tile.get());
    if (!m_host) return true;
    Ref<c_Biobit> prototype = c_Biobit::m_new();
    prototype->p_InitProperties2(m_host.get(), &m_options);
    std::vector<std::string> types;
    std::vector<int32_t> directions;
    if (prototype->m_bundle) {
        types = prototype->m_bundle->m_pendingTypes;
        directions = prototype->m_bundle->m_pendingDirections;
    }
    prototype->p_Unlink();
    // A biobit at depth 6 still needs its own tile, but p_GrowBundle leaves out whatever it
    // queues, so those members claim nothing.
    if (depth >= m_MAX_BUNDLE_DEPTH) return true;
    for (size_t i = 0; i < types.size(); ++i) {
        const int32_t direction = i < directions.size() ? directions[i] : 0;
        Ref<c_Vector3> memberAt = c_Vector3::m_Add(at, *c_HexTile::m_ConvertDirectionToVector(direction));
        if (!m_Get(types[i])->p_ClaimTiles(g, *memberAt, depth + 1, nullptr, claimed)) return false;
    }
    return true;
}

Ref<c_Biobit> c_BiobitGenerator::p_Make(const Ref<c_Brain>& brain, const Ref<c_HexTile>& tile,
                                        const Ref<c_Biobit>& parent, std::vector<Ref<c_Biobit>>* list, int32_t depth) {
    if (!brain) return nullptr;
    // The id is taken first, so a full brain is noticed before a biobit or cell has been made.
    const int32_t id = brain->p_GetNewBiobitID();
    if (id <= 0) {
        bb_printlog_PrintLog("ERROR: could not make a biobit of '" + m_name + "': the brain is full");
        return nullptr;
    }
    Ref<c_Biobit> b = c_Biobit::m_new();
    // A neurite bit shares its parent's cell; without a parent a new cell id is drawn. Cell, id,
    // type and connection are all set before the script runs on the biobit.
    Ref<c_Cell> cell = parent && parent->m_cell ? parent->m_cell : brain->p_GetCellByID(brain->p_GetNewCellID());
    b->m_cell = cell;
    cell->p_AddBiobit(b.get());
    b->m_id = id;
    if (parent) {
        b->p_SetType(c_BiobitType::m_AXON);
        c_Biobit::m_Connect(parent.get(), b.get());
        b->m_somaDistance = parent->m_somaDistance + 1;
    } else {
        b->p_SetType(c_BiobitType::m_SOMA);
        b->m_graphic = "cell_basic.svg";
    }
    b->p_InitProperties2(m_host.get(), &m_options);
    // Comes after the script run, so a biobit that is not a soma cannot move whatever the script
    // set.
    if (!b->p_soma()) b->m_canMove = false;
    if (tile) b->p_PlaceAtTile(tile, false);
    brain->p_AddBiobit(b);
    // The base enters the list before its members. With A and B queued, the list receives the
    // base, then B and B's own members, then A.
    if (list) list->push_back(b);
    p_GrowBundle(brain, b, list, depth);
    return b;
}

void c_BiobitGenerator::p_GrowBundle(const Ref<c_Brain>& brain, const Ref<c_Biobit>& b,
                                     std::vector<Ref<c_Biobit>>* list, int32_t depth) {
    // Pending bundle members, last first; each list shrinks by one a turn.
    Ref<c_Bundle> bundle = b->m_bundle;
    while (bundle && !bundle->m_pendingTypes.empty()) {
        const std::string typeName = bundle->m_pendingTypes.back();
        bundle->m_pendingTypes.pop_back();
        int32_t direction = 0;
        if (!bundle->m_pendingDirections.empty()) {
            direction = bundle->m_pendingDirections.back();
            bundle->m_pendingDirections.pop_back();
        }
        // The member has already been taken off the queue here, so skipping it still brings the
        // loop to its end.
        if (depth >= m_MAX_BUNDLE_DEPTH) {
            bb_printlog_PrintLog("ERROR: bundle of '" + m_name + "' nests too deep; member '" + typeName +
                                 "' left out");
            continue;
        }
        Ref<c_Vector3> offset = c_HexTile::m_ConvertDirectionToVector(direction);
        Ref<c_HexTile> memberTile;
        // When the base has no tile or ganglion, memberTile stays null and the member is made
        // without a place.
        if (b->m_tile)
            if (Ref<c_Ganglion> g = b->m_tile->p_ganglion())
                memberTile = g->p_TileAtCoord(*c_Vector3::m_Add(*b->m_tile->m_position, *offset));
        Ref<c_BiobitGenerator> type = m_Get(typeName);
        // The null parent makes each member a soma in a cell of its own, not a neurite of the
        // base. The depth grows by one per level, which ends bundles that contain their own kind.
        // A null result, as from a full brain, is just not added to the bundle.
        Ref<c_Biobit> member = type ? type->p_Make(brain, memberTile, nullptr, list, depth + 1) : nullptr;
        if (member) bundle->p_AddBiobit2(member.get(), offset.get());
    }
}

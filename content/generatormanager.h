// The registries of content types: a registry lists the ".mc" scripts of
// its content folder from the folder's "scripts.txt" index and takes one
// entry per loading step, so start-up spreads the work over updates. The cell
// registry here loads the channel scripts of "channels/", builds a cell type
// from each cell script and loads the synapse types of "synapses/", one
// script per step, each logged. The limb registry, which builds a limb type
// (c_LimbGenerator) from each limb script, shares the base and lives with the
// limbs it builds (creature/limbtypes.h).
//
// Steps of p_UpdateLoading2: the first call reads the index; each following
// call takes one listed script; one call then finds the list empty; the next
// sets m_loaded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "core/object.h"

class c_Synapse;

// A content type made from one script file: it builds its prototype from the
// script and is then known by the type name the script gave it.
class c_Generator : public c_Object {
public:
    // Builds the prototype from the named script file; false (with a logged
    // line) when the script cannot make the type, which is then skipped.
    virtual bool p_Init9(const std::string& fileName) = 0;
    // The type name as the script set it on the prototype.
    virtual std::string p_name() = 0;
};

// What both registries share: the folder, the loading stage and the names of
// the types built by loading steps.
class c_GeneratorRegistry : public c_Object {
public:
    std::string m_folder;
    int32_t m_step = 0;
    bool m_loaded = false;
    bool m_listEmptied = false;
    // Type names of the types built by loading steps, in build order, as
    // their scripts gave them (not lower-cased).
    std::vector<std::string> m_builtNames;

    virtual void p_UpdateLoading2(const std::string& folder) = 0;
    // Empties the registry and loads it again in one call.
    virtual void p_Reload();
};

// The cell registry.
class c_GeneratorManager2 : public c_GeneratorRegistry {
public:
    // What a pending entry of the cell registry is.
    static constexpr int32_t m_KIND_CHANNEL = 0;
    static constexpr int32_t m_KIND_CELL = 1;
    static constexpr int32_t m_KIND_SYNAPSE = 2;
    struct t_Pending {
        int32_t kind;
        std::string name;
    };
    std::deque<t_Pending> m_pending;

    static Ref<c_GeneratorManager2> m_new();
    // Steps: the first reads the three indexes ("channels/", the folder,
    // "synapses/"); each following one loads one listed script, channels
    // first, then cells, then synapses; one step then finds the list empty
    // (and installs the synapse types); the next sets m_loaded. Cell types
    // are named in m_builtNames by the names their scripts give them.
    void p_UpdateLoading2(const std::string& folder) override;
    // Also forgets every cell type, so each is built again from its script.
    void p_Reload() override;

private:
    std::vector<Ref<c_Synapse>> m_synapses;
};

// The cell types, which the cell registry's users name through this header.
#include "content/biobitgenerator.h"

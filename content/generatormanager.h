// The limb and cell registries: a registry lists the ".mc" scripts of its
// content folder from the folder's "scripts.txt" index and takes one entry
// per loading step, so start-up spreads the work over updates. The limb
// registry keeps the sources (limb types come with the limb script host);
// the cell registry loads the channel scripts of "channels/", builds a cell
// type from each cell script and loads the synapse types of "synapses/",
// one script per step, each logged.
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

class c_GeneratorManager : public c_Object {
public:
    std::string m_folder;
    int32_t m_step = 0;
    bool m_loaded = false;
    bool m_listEmptied = false;
    std::deque<std::string> m_toLoad;
    // Registered entries: script name (lower case, no extension) → source.
    std::map<std::string, std::string> m_entries;
    std::vector<std::string> m_builtNames;

    virtual ~c_GeneratorManager() = default;
    static Ref<c_GeneratorManager> m_new();
    virtual void p_UpdateLoading2(const std::string& folder);
    // Empties the registry and loads it again in one call.
    virtual void p_Reload();
};

// The cell registry has its own type so the two registries stay apart.
class c_GeneratorManager2 : public c_GeneratorManager {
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

class c_LimbGenerator {
public:
    static inline Ref<c_GeneratorManager> m_manager = c_GeneratorManager::m_new();
};

// The compiled-script maps of the script hosts; emptying one makes its
// scripts compile again at their next use.
class c_LimbScriptInterface {
public:
    static inline Ref<std::map<int32_t, std::string>> m_scriptMap;
};

// The cell types and their registry.
#include "content/biobitgenerator.h"

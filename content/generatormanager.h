// The limb and cell registries, in the least form the start-up needs: a
// registry lists the ".mc" scripts of its content folder from the folder's
// "scripts.txt" index and takes one entry per loading step, so start-up
// spreads the work over updates. Building types from the scripts comes with
// the script hosts.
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

#include "core/object.h"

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

    static Ref<c_GeneratorManager> m_new();
    void p_UpdateLoading2(const std::string& folder);
    // Empties the registry and loads it again in one call.
    void p_Reload();

    // The script names of an index text: one per line, blank lines and
    // lines starting with "#" skipped, only names ending in ".mc".
    static std::vector<std::string> m_ParseIndex(const std::string& text);
};

// The cell registry has its own type so the two registries stay apart.
class c_GeneratorManager2 : public c_GeneratorManager {
public:
    static Ref<c_GeneratorManager2> m_new();
};

class c_LimbGenerator {
public:
    static inline Ref<c_GeneratorManager> m_manager = c_GeneratorManager::m_new();
};

class c_BiobitGenerator {
public:
    static inline Ref<c_GeneratorManager2> m_manager = c_GeneratorManager2::m_new();
};

// The compiled-script maps of the script hosts; emptying one makes its
// scripts compile again at their next use.
class c_LimbScriptInterface {
public:
    static inline Ref<std::map<int32_t, std::string>> m_scriptMap;
};

class c_BiobitScriptInterface {
public:
    static inline Ref<std::map<std::string, int32_t>> m_fileHashMap;
};

class c_IonChannelScriptInterface {
public:
    static inline Ref<std::map<std::string, int32_t>> m_fileHashMap;
};

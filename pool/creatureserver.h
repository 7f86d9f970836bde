// The online pool client and the pool name fetcher, in the least form the
// shell needs: both start empty and do nothing yet. Requests, the cache
// and the fetch steps come with the pool itself.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_CreatureServer : public c_Object {
public:
    // Fetched pool creatures by object name.
    std::map<std::string, std::string> m_cache;

    static inline Ref<c_CreatureServer> m_main;

    static void m_Initialize();
    static void m_ClearCache();
};

class c_CreatureEntryHelper : public c_Object {
public:
    // 0: the list request is not sent yet.
    int32_t m_state = 0;
    std::vector<std::string> m_names;

    static inline Ref<c_CreatureEntryHelper> m_main;

    static void m_Initialize();
    // One step of the fetcher per update.
    static void m_Update();
};

// The online pool client and the pool name fetcher, in the least form the
// game needs so far. The client's requests pass through four operations of
// the instance (p_SendLoad, p_SendSave, p_SendDelete, p_IsComplete): this
// least client sends nothing and hands out handles that never complete, the
// HTTPS client will fill the same four, and tests install a fake in m_main.
// The name fetcher starts empty and does nothing yet.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

// One request to the pool as its sender hands it out. Its owner polls
// c_CreatureServer::m_IsRequestComplete once per update and reads the status
// (200 on success, 0 when no answer came) and the answer's text after it
// answered true.
class c_PoolRequest : public c_Object {
public:
    int32_t m_status = 0;
    std::string m_response;
};

class c_CreatureServer : public c_Object {
public:
    // Fetched pool creatures by object name.
    std::map<std::string, std::string> m_cache;

    static inline Ref<c_CreatureServer> m_main;

    static void m_Initialize();
    static void m_ClearCache();

    // The requests of the pool's users. Each returns at once with the
    // request's handle, or null while there is no client; a null handle
    // never completes. Object names are creature names with ".json".
    static Ref<c_PoolRequest> m_SendLoadCreatureRequest(const std::string& name, const std::string& pool, bool force);
    static Ref<c_PoolRequest> m_SendSaveCreatureRequest(const std::string& name, const std::string& json,
                                                        const std::string& pool);
    static Ref<c_PoolRequest> m_SendDeleteCreatureRequest(const std::string& name, const std::string& pool);
    static bool m_IsRequestComplete(const Ref<c_PoolRequest>& request);

    virtual Ref<c_PoolRequest> p_SendLoad(const std::string& name, const std::string& pool, bool force);
    virtual Ref<c_PoolRequest> p_SendSave(const std::string& name, const std::string& json, const std::string& pool);
    virtual Ref<c_PoolRequest> p_SendDelete(const std::string& name, const std::string& pool);
    virtual bool p_IsComplete(const c_PoolRequest& request);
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

#include "pool/creatureserver.h"

void c_CreatureServer::m_Initialize() { m_main = bb_New<c_CreatureServer>(); }

void c_CreatureServer::m_ClearCache() {
    if (m_main) m_main->m_cache.clear();
}

Ref<c_PoolRequest> c_CreatureServer::m_SendLoadCreatureRequest(const std::string& name, const std::string& pool,
                                                               bool force) {
    return m_main ? m_main->p_SendLoad(name, pool, force) : nullptr;
}

Ref<c_PoolRequest> c_CreatureServer::m_SendSaveCreatureRequest(const std::string& name, const std::string& json,
                                                               const std::string& pool) {
    return m_main ? m_main->p_SendSave(name, json, pool) : nullptr;
}

Ref<c_PoolRequest> c_CreatureServer::m_SendDeleteCreatureRequest(const std::string& name, const std::string& pool) {
    return m_main ? m_main->p_SendDelete(name, pool) : nullptr;
}

bool c_CreatureServer::m_IsRequestComplete(const Ref<c_PoolRequest>& request) {
    return request && m_main && m_main->p_IsComplete(*request);
}

// Nothing is sent yet: every handle waits for an answer that never comes.
Ref<c_PoolRequest> c_CreatureServer::p_SendLoad(const std::string&, const std::string&, bool) {
    return bb_New<c_PoolRequest>();
}

Ref<c_PoolRequest> c_CreatureServer::p_SendSave(const std::string&, const std::string&, const std::string&) {
    return bb_New<c_PoolRequest>();
}

Ref<c_PoolRequest> c_CreatureServer::p_SendDelete(const std::string&, const std::string&) {
    return bb_New<c_PoolRequest>();
}

bool c_CreatureServer::p_IsComplete(const c_PoolRequest&) { return false; }

void c_CreatureEntryHelper::m_Initialize() { m_main = bb_New<c_CreatureEntryHelper>(); }

void c_CreatureEntryHelper::m_Update() {
    // No pool requests exist yet: the fetcher stays in state 0.
}

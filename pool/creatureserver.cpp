#include "pool/creatureserver.h"

void c_CreatureServer::m_Initialize() { m_main = bb_New<c_CreatureServer>(); }

void c_CreatureServer::m_ClearCache() {
    if (m_main) m_main->m_cache.clear();
}

void c_CreatureEntryHelper::m_Initialize() { m_main = bb_New<c_CreatureEntryHelper>(); }

void c_CreatureEntryHelper::m_Update() {
    // No pool requests exist yet: the fetcher stays in state 0.
}

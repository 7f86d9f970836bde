/*
 * Holds a level's named switches, which all start on, and answers whether one is on. The current
 * level's set is held weakly, so once it is released queries fall back to the defaults.
 */
#include "creature/levelflags.h"

const std::vector<std::string>& c_LevelFlag::m_Names() {
    static const std::vector<std::string> names = {
        m_CAN_TOGGLE_LIVE, m_CAN_DRAG,    m_CREATURE_AT_START, m_CREATURE_ON_PAUSE, m_CREATURE_IS_HATCHED,
        m_CREATURE_DEATH,  m_FREE_CAMERA, m_EGG_LAYING,        m_EGG_BABIES,        m_EDIT_BRAIN,
        m_EDIT_LIMBS,      m_FILE_SAVE,   m_FILE_LOAD};
    return names;
}

void c_LevelFlag::m_Initialize(t_LevelFlagMap& map) {
    for (const std::string& name : m_Names()) map[name] = true;
}

Ref<c_LevelFlags> c_LevelFlags::m_new() {
    auto f = bb_New<c_LevelFlags>();
    c_LevelFlag::m_Initialize(f->m_flags);
    return f;
}

bool c_LevelFlags::p_IsEnabled2(const std::string& name) const {
    // A name that is not in the map counts as off, even in the default set.
    auto it = m_flags.find(name);
    return it != m_flags.end() && it->second;
}

// This does not keep the set alive; the caller must hold it.
void c_LevelFlags::m_SetCurrent(const Ref<c_LevelFlags>& flags) { m_current = flags; }

Ref<c_LevelFlags> c_LevelFlags::m_Current() {
    if (Ref<c_LevelFlags> f = m_current.lock()) return f;
    // Without a running level every flag has its default; a fresh set each
    // time, so nobody can change the defaults by writing into it.
    return m_new();
}

bool bb_levelflags_IsEnabled(const std::string& name) {
    if (Ref<c_LevelFlags> f = c_LevelFlags::m_current.lock()) return f->p_IsEnabled2(name);
    // Shared between calls, so a query without a level does not build a new map.
    static const Ref<const c_LevelFlags> defaults = c_LevelFlags::m_new();
    return defaults->p_IsEnabled2(name);
}

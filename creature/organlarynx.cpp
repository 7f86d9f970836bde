/*
 * Takes the call out of a larynx name, checks its characters and accepts the name only if the
 * sound loads.
 */
#include "creature/organlarynx.h"

#include "scene2d/asset.h"

// Skips seven characters, "larynx" and a separator that may be any character: "larynx_chirp" gives
// "chirp".
std::string c_OrganLarynx::m_CallName(const std::string& name) { return name.size() > 7 ? name.substr(7) : ""; }

bool c_OrganLarynx::m_PlainCallName(const std::string& call) {
    for (const char c : call)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string c_OrganLarynx::m_CallSoundPath(const std::string& call) { return m_CALL_FOLDER + call + m_CALL_EXTENSION; }

bool c_OrganLarynx::m_ValidLarynx(const std::string& name) {
    if (name.size() <= 5 || name.rfind("larynx", 0) != 0) return false;
    const std::string call = m_CallName(name);
    // A name from a file must not steer the path anywhere else.
    if (!m_PlainCallName(call)) return false;
    return c_Asset::m_sfx(m_CallSoundPath(call)) != nullptr;
}

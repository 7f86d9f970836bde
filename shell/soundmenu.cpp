/*
 * Keeps paths, not sounds, and asks c_Asset for the chosen one at each draw.
 */
#include "shell/soundmenu.h"

#include "core/random.h"
#include "engine/audio.h"
#include "scene2d/asset.h"

Ref<c_SoundMenu> c_SoundMenu::m_new() { return bb_New<c_SoundMenu>(); }

void c_SoundMenu::p_Add41(const std::string& path, bool preload) {
    m_paths.push_back(path);
    if (preload) c_Asset::m_sfx(path);
}

Ref<c_Sound> c_SoundMenu::p_Get4() {
    if (m_paths.empty()) return nullptr;
    size_t index = size_t(bb_random_Rnd() * float(m_paths.size()));
    // With 3 paths, 0.99 gives index 2; a product that reaches 3 is pulled back to 2.
    if (index >= m_paths.size()) index = m_paths.size() - 1;
    return c_Asset::m_sfx(m_paths[index]);
}

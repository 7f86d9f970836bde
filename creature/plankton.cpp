// Plankton drifts, kicked at random times by the water.
#include "creature/dishengine.h"
#include "creature/item.h"
#include "geom/maths.h"
#include "scene2d/timekeeper.h"

namespace {
constexpr int32_t kKickLow = -50;
constexpr int32_t kKickHigh = 49;
}  // namespace

void c_ItemPlankton::p_Update7(bool live) {
    c_Item::p_Update7(live);
    // An item that outlived its world has no dish left to ask.
    if (m_dead || !live || !m_bumpTimer || !p_engine()) return;
    const float frame = c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_delta : 0.0f;
    const float mod = m_dish ? m_dish->p_TimeModifier() : 1.0f;
    if (m_bumpTimer->p_Tick(bb_maths_Trunc(frame * mod))) {
        p_Kick(kKickLow, kKickHigh);
        m_bumpTimer->p_Randomize(0);
    }
}

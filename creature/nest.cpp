// Nests sink until they rest on terrain, freeze there and spawn fae.
#include <cmath>

#include "core/printlog.h"
#include "creature/contacts.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/tileplacer.h"
#include "geom/maths.h"
#include "scene2d/timekeeper.h"

namespace {

const std::string kFaeTileset = "ocean";
const std::string kFaeBatch = "fae";

int32_t frameMs() { return c_TimeKeeper::m_main ? bb_maths_Trunc(c_TimeKeeper::m_main->m_delta) : 0; }

}  // namespace

// Works in two phases: while m_settling it only watches contacts, and afterwards it only keeps up
// its fae.
void c_ItemNest::p_Update7(bool live) {
    c_Item::p_Update7(live);
    if (m_dead || !live) return;
    if (m_settling) {
        p_DropDeadListeners();
        for (const Ref<c_ContactListener>& listener : m_contactListeners) {
            if (!m_settling) break;
            // Iterates over a copy, since destroying the listener below may change its own list.
            const t_ContactList current = listener->m_current;
            for (const c_Contact& contact : current) {
                b2Fixture* other = contact.p_Other(listener->m_fixture);
                // Only walls and terrain (static bodies) hold a nest.
                if (!other || other->GetBody()->GetType() != b2_staticBody) continue;
                // Ticks once per static contact, not once per update, so a nest touching two walls
                // settles faster.
                if (m_settleTimer->p_Tick(-1)) {
                    m_settling = false;
                    listener->p_Destroy();
                    // A disabled body leaves Box2D's simulation and collisions, so the nest stays
                    // where it is.
                    if (m_body) m_body->SetEnabled(false);
                    break;
                }
            }
        }
        return;
    }
    // Dead fae free their places before the count. While the nest is full the spawn timer is not
    // ticked.
    std::erase_if(m_fae, [](const Ref<c_Item>& f) { return !f || f->m_dead; });
    if (static_cast<int32_t>(m_fae.size()) >= m_faeLimit) return;
    if (!p_engine()) return;  // outlived its world and its dish
    const float mod = m_dish ? m_dish->p_TimeModifier() : 1.0f;
    // The scaled time is cut to whole milliseconds: 16 ms at modifier 0.5 ticks 8.
    if (m_spawnTimer->p_Tick(bb_maths_Trunc(static_cast<float>(frameMs()) * mod))) p_SpawnFae();
}

void c_ItemNest::p_SpawnFae() {
    if (!m_dish || !p_engine()) return;
    const int32_t id = bb_tileplacer_PlaceFromBatch(m_dish, kFaeTileset, kFaeBatch, *p_GetPosition());
    // Nothing was placed; the next try comes when the timer fires again.
    if (id == 0) return;
    c_Item* fae = m_dish->p_GetItemByID(id);
    if (!fae) {
        bb_printlog_PrintLog("ERROR: nest can't find the fae it just tried to spawn!");
        return;
    }
    m_fae.push_back(bb_Self(fae));
}

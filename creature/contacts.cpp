/*
 * Collects the begin and end reports of a physics step and turns them into each listener's lists.
 * BeginContact and EndContact store numbered records in the manager's two lists; the manager's
 * p_Update then lets the listeners read both and empties them, so it has to run after a step for
 * the lists to describe that step. An end reaches a listener twice: at once, to drop the library's
 * pointer, and again in p_Update, to drop the record. Listeners are registered as bare pointers
 * and leave through p_Detach.
 */
#include "creature/contacts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/printlog.h"
#include "creature/physicsengine.h"

namespace {

constexpr float k_ZERO_POINT = 0.000001f;

// The pair as (smaller, larger) so either order of the fixtures compares equal.
std::pair<std::pair<const b2Fixture*, int32_t>, std::pair<const b2Fixture*, int32_t>> sortedPair(const c_Contact& c) {
    std::pair<const b2Fixture*, int32_t> a{c.m_fixtureA, c.m_childA};
    std::pair<const b2Fixture*, int32_t> b{c.m_fixtureB, c.m_childB};
    if (std::less<std::pair<const b2Fixture*, int32_t>>()(b, a)) std::swap(a, b);
    return {a, b};
}

t_ContactList::iterator findPair(t_ContactList& list, const c_Contact& c) {
    return std::find_if(list.begin(), list.end(), [&](const c_Contact& x) { return x.p_SamePair(c); });
}

// Clears the pointer but leaves the record, since the listener's p_Update still needs the pair to
// match it with the end report. The number test spares a record made by a later begin of the same
// pair.
void forgetContact(t_ContactList& list, const c_Contact& ended) {
    for (c_Contact& c : list)
        if (c.m_seq < ended.m_seq && c.p_SamePair(ended)) c.m_contact = nullptr;
}

void purgeFixture(t_ContactList& list, const b2Fixture* fixture) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const c_Contact& c) { return c.p_Involves(fixture); }),
               list.end());
}

}  // namespace

// ---------------------------------------------------------------- records

c_Contact::c_Contact(b2Contact* contact) : m_contact(contact) {
    if (!contact) return;
    m_fixtureA = contact->GetFixtureA();
    m_fixtureB = contact->GetFixtureB();
    m_childA = contact->GetChildIndexA();
    m_childB = contact->GetChildIndexB();
}

bool c_Contact::p_SamePair(const c_Contact& other) const { return sortedPair(*this) == sortedPair(other); }

bool c_Contact::Less::operator()(const c_Contact& a, const c_Contact& b) const { return sortedPair(a) < sortedPair(b); }

// ---------------------------------------------------------------- listener

Ref<c_ContactListener> c_ContactListener::m_new(c_PhysicsEngine* engine, b2Fixture* fixture) {
    auto l = bb_New<c_ContactListener>();
    l->m_engine = engine;
    l->m_fixture = fixture;
    // The manager gets a bare pointer and holds no reference, so the p_Detach in the destructor is
    // what keeps dead listeners out of its list.
    if (engine && engine->m_contactManager) engine->m_contactManager->p_AddListener(l.get());
    return l;
}

c_ContactListener::~c_ContactListener() { p_Detach(); }

void c_ContactListener::p_Detach() {
    if (m_engine && m_engine->m_contactManager) m_engine->m_contactManager->p_RemoveListener(this);
    // Clearing the engine makes a second call harmless: p_Destroy detaches, and the destructor
    // does so again.
    m_engine = nullptr;
}

bool c_ContactListener::p_CareAboutContact(const c_Contact& contact) const {
    // A null m_fixture means the whole world, so the lost flag is tested first; without it a
    // listener whose fixture was destroyed would start to accept every contact.
    if (m_dead || m_fixtureLost) return false;
    return !m_fixture || contact.p_Involves(m_fixture);
}

void c_ContactListener::p_Update() {
    if (m_dead) return;
    // A listener made without a fixture ends here on its first update unless m_autoDestroy has
    // been cleared. The same holds for one that lost its fixture.
    if (m_autoDestroy && !m_fixture) {
        p_Destroy();
        return;
    }
    c_ContactManager* manager = m_engine ? m_engine->m_contactManager.get() : nullptr;
    // The order of the steps matters: m_current is rebuilt from what still touches, then begins
    // are added, and ends are taken out of m_touching last. A pair with begin 5 and end 6 in one
    // step is thus in m_current for this one update but gone from m_touching, so owners still see
    // a brief touch.
    m_current.clear();
    for (const c_Contact& c : m_touching)
        if (c.p_IsTouching()) m_current.push_back(c);
    if (manager)
        for (const c_Contact& c : manager->m_begunContacts) {
            if (!p_CareAboutContact(c)) continue;
            auto t = findPair(m_touching, c);
            if (t == m_touching.end()) m_touching.push_back(c);
            else *t = c;  // the pair began again: its newest report counts
            auto cur = findPair(m_current, c);
            if (cur == m_current.end()) m_current.push_back(c);
            else *cur = c;
        }
    if (m_trackPositions) {
        for (const c_Contact& c : m_current) p_StorePosition(c);
        for (auto it = m_positions.begin(); it != m_positions.end();) {
            if (findPair(m_current, it->first) == m_current.end()) it = m_positions.erase(it);
            else ++it;
        }
    }
    if (manager)
        for (const c_Contact& e : manager->m_endedContacts) {
            if (!p_CareAboutContact(e)) continue;
            // With end 5 and begin 6 the record carries 6, which is not below 5, so it is kept.
            auto t = findPair(m_touching, e);
            // A pair that began again after this end stays.
            if (t != m_touching.end() && t->m_seq < e.m_seq) m_touching.erase(t);
        }
}

void c_ContactListener::p_StorePosition(const c_Contact& contact) {
    if (!contact.m_fixtureA || !contact.m_fixtureB || !contact.m_fixtureA->GetBody() ||
        !contact.m_fixtureB->GetBody() || !contact.m_fixtureA->GetShape() || !contact.m_fixtureB->GetShape()) {
        m_positions.erase(contact);
        return;
    }
    // An ended contact may already be freed by the library: its point stays.
    b2Contact* live = contact.m_contact;
    if (!live || live->GetManifold()->pointCount <= 0) return;
    b2WorldManifold manifold;
    live->GetWorldManifold(&manifold);
    const b2Vec2 p = manifold.points[0];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Both axes must be within 0.000001 of zero for the point to be passed over: (0, 5) is stored,
    // (0, 0) is not.
    if (std::fabs(p.x) < k_ZERO_POINT && std::fabs(p.y) < k_ZERO_POINT) return;
    m_positions[contact] = p;
}

const b2Vec2* c_ContactListener::p_GetPosition2(const c_Contact& contact) {
    if (!m_trackPositions) {
        bb_printlog_PrintLog("ERROR : tried to find position of contact without tracking it.");
        return nullptr;
    }
    auto it = m_positions.find(contact);
    return it == m_positions.end() ? nullptr : &it->second;
}

void c_ContactListener::p_Destroy() {
    m_touching.clear();
    m_current.clear();
    m_positions.clear();
    m_fixture = nullptr;
    p_Detach();
    m_dead = true;
}

void c_ContactListener::p_FixtureGone(const b2Fixture* fixture) {
    purgeFixture(m_touching, fixture);
    purgeFixture(m_current, fixture);
    for (auto it = m_positions.begin(); it != m_positions.end();) {
        if (it->first.p_Involves(fixture)) it = m_positions.erase(it);
        else ++it;
    }
    if (m_fixture && m_fixture == fixture) {
        m_fixture = nullptr;
        m_fixtureLost = true;
    }
}

// ---------------------------------------------------------------- manager

c_ContactManager::~c_ContactManager() { p_WorldGone(); }

void c_ContactManager::p_AddListener(c_ContactListener* listener) {
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void c_ContactManager::p_RemoveListener(c_ContactListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

void c_ContactManager::BeginContact(b2Contact* contact) {
    if (!contact) return;
    c_Contact c(contact);
    // Numbering starts at 1 and is shared with EndContact, so comparing two records tells which
    // report came later.
    c.m_seq = ++m_seq;
    auto it = findPair(m_begunContacts, c);
    if (it == m_begunContacts.end()) m_begunContacts.push_back(c);
    else *it = c;
    for (c_ContactListener* l : m_listeners) {
        m_currentListener = l;
        // The point is taken now, while the library's contact exists; a pair that ends within the
        // same step has no manifold left to read in p_Update.
        if (l->m_trackPositions && l->p_CareAboutContact(c)) l->p_StorePosition(c);
    }
    m_currentListener = nullptr;
}

void c_ContactManager::EndContact(b2Contact* contact) {
    if (!contact) return;
    c_Contact c(contact);
    c.m_contact = nullptr;  // may be freed as soon as this returns
    c.m_seq = ++m_seq;
    p_ContactEnded(c);
    auto it = findPair(m_endedContacts, c);
    if (it == m_endedContacts.end()) m_endedContacts.push_back(c);
    else *it = c;
}

void c_ContactManager::p_ContactEnded(const c_Contact& ended) {
    forgetContact(m_begunContacts, ended);
    for (c_ContactListener* l : m_listeners) {
        forgetContact(l->m_touching, ended);
        forgetContact(l->m_current, ended);
    }
}

void c_ContactManager::p_Update() {
    // A listener may leave the list during its update; walk a copy.
    const std::vector<c_ContactListener*> listeners = m_listeners;
    for (c_ContactListener* l : listeners) {
        // A pointer that has left the list may belong to a freed listener, so it is looked up
        // before it is used. A listener that joins during the pass is not in the copy and misses
        // this step's reports.
        if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end()) continue;
        m_currentListener = l;
        l->p_Update();
    }
    m_currentListener = nullptr;
    m_begunContacts.clear();
    m_endedContacts.clear();
}

void c_ContactManager::p_FixtureGone(const b2Fixture* fixture) {
    if (!fixture) return;
    purgeFixture(m_begunContacts, fixture);
    purgeFixture(m_endedContacts, fixture);
    for (c_ContactListener* l : m_listeners) l->p_FixtureGone(fixture);
}

void c_ContactManager::p_WorldGone() {
    const std::vector<c_ContactListener*> listeners = m_listeners;
    m_listeners.clear();
    for (c_ContactListener* l : listeners) {
        // With m_engine null, a listener that outlives the manager no longer reaches for it in
        // p_Detach.
        l->m_engine = nullptr;
        l->m_touching.clear();
        l->m_current.clear();
        l->m_positions.clear();
        if (l->m_fixture) l->m_fixtureLost = true;
        l->m_fixture = nullptr;
        l->m_dead = true;
    }
    m_begunContacts.clear();
    m_endedContacts.clear();
}

// Contacts: the physics world reports the beginning and end of every contact
// between two fixtures while it steps. The contact manager is the world's one
// contact listener: it collects what began and ended during a step, and after
// the step every registered contact listener brings its own list of current
// contacts up to date. A listener follows one fixture (an organ's or item's
// fixture, a water-current section) or, with no fixture, every contact of the
// world, and can remember a world point per contact.
//
// Contacts are kept as records keyed by the fixture pair (and child index),
// never as bare library contacts: the library frees a contact at any time
// after it stopped touching, so a record keeps the library's contact only
// while it touches and forgets it at the contact's end. A fixture that is
// destroyed (alone, with its body or with the world) leaves no record
// behind: the physics engine's destruction listener tells the manager, which
// purges it from every list, and a listener whose own fixture went follows
// nothing from then on.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <vector>

#include "core/object.h"

class c_PhysicsEngine;

// One contact between two fixtures. Equal when it joins the same pair of
// fixtures (and children), in either order.
class c_Contact {
public:
    b2Fixture* m_fixtureA = nullptr;
    b2Fixture* m_fixtureB = nullptr;
    int32_t m_childA = 0;
    int32_t m_childB = 0;
    // The library's contact while it touches; null once it ended.
    b2Contact* m_contact = nullptr;
    // Order of the report that made the record, so a pair that ended and
    // began again within one step is told from one that began and ended.
    uint64_t m_seq = 0;

    c_Contact() = default;
    explicit c_Contact(b2Contact* contact);

    bool p_SamePair(const c_Contact& other) const;
    bool operator==(const c_Contact& other) const { return p_SamePair(other); }
    bool p_Involves(const b2Fixture* fixture) const { return m_fixtureA == fixture || m_fixtureB == fixture; }
    // The fixture that is not own (B when own is neither).
    b2Fixture* p_Other(const b2Fixture* own) const { return m_fixtureA == own ? m_fixtureB : m_fixtureA; }
    // The library's contact (null once it ended), for code that walks the
    // step's lists for the library's own contacts.
    operator b2Contact*() const { return m_contact; }
    // True while the library's contact exists and says it touches.
    bool p_IsTouching() const { return m_contact && m_contact->IsTouching(); }

    // Order of keys for maps: the pair sorted, so either order finds it.
    struct Less {
        bool operator()(const c_Contact& a, const c_Contact& b) const;
    };
};

using t_ContactList = std::vector<c_Contact>;

class c_ContactListener : public c_Object {
public:
    c_PhysicsEngine* m_engine = nullptr;
    b2Fixture* m_fixture = nullptr;
    t_ContactList m_touching;  // began for this listener and not ended
    t_ContactList m_current;   // touching after the last step: what owners read
    bool m_dead = false;
    bool m_autoDestroy = true;
    bool m_trackPositions = false;
    std::map<c_Contact, b2Vec2, c_Contact::Less> m_positions;
    // The followed fixture was destroyed: the listener follows nothing more
    // (it never turns into a listener of the whole world).
    bool m_fixtureLost = false;

    // Follows the fixture (every contact of the world when null) and
    // registers with the engine's contact manager.
    static Ref<c_ContactListener> m_new(c_PhysicsEngine* engine, b2Fixture* fixture);
    ~c_ContactListener() override;

    // After every world step, from the manager.
    virtual void p_Update();
    // Remembers the first world point of the contact's manifold (a point of
    // exactly (0, 0) keeps what was stored).
    void p_StorePosition(const c_Contact& contact);
    void p_StorePosition(b2Contact* contact) { p_StorePosition(c_Contact(contact)); }
    // Leaves the manager, forgets everything and marks the listener dead.
    void p_Destroy();
    bool p_CareAboutContact(const c_Contact& contact) const;
    // The stored world point of a followed contact, or null; a listener that
    // does not track points logs and gives null.
    const b2Vec2* p_GetPosition2(const c_Contact& contact);
    const b2Vec2* p_GetPosition2(b2Contact* contact) { return p_GetPosition2(c_Contact(contact)); }
    // The fixture (or its body, or the world) is gone.
    void p_FixtureGone(const b2Fixture* fixture);
    void p_Detach();
};

class c_ContactManager : public b2ContactListener {
public:
    std::vector<c_ContactListener*> m_listeners;  // each removes itself when it goes
    t_ContactList m_begunContacts;
    t_ContactList m_endedContacts;
    c_ContactListener* m_currentListener = nullptr;
    uint64_t m_seq = 0;  // counts begin and end reports

    ~c_ContactManager() override;
    void p_AddListener(c_ContactListener* listener);
    void p_RemoveListener(c_ContactListener* listener);
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}
    void p_BeginContact(b2Contact* contact) { BeginContact(contact); }
    void p_EndContact(b2Contact* contact) { EndContact(contact); }
    // Every listener registered when the pass starts, once each; then the
    // step's lists are emptied.
    void p_Update();
    // A fixture is about to be destroyed: no record of it stays anywhere.
    void p_FixtureGone(const b2Fixture* fixture);
    // The world is going: every listener lets go of it.
    void p_WorldGone();

private:
    // The library's contact may be freed from now on: records forget it.
    void p_ContactEnded(const c_Contact& ended);
};

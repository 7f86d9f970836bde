// Contacts in a real physics world: a listener on one fixture sees a contact
// begin and end and keeps its current contacts and points; a world-wide
// listener sees every contact; nothing of a destroyed fixture, body or world
// stays in any list (run under AddressSanitizer, nothing reads freed memory).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "creature/contacts.h"
#include "creature/physicsengine.h"
#include "items_world.h"
#include "tests/support/param_names.h"

using vt_test::Box;
using vt_test::Circle;
using vt_test::StepWorld;

namespace {

// Compares fixture addresses and never follows them, so it can also be asked about a fixture that
// has already been destroyed, as FixtureGone does with its saved pointer.
bool ListHas(const t_ContactList& list, const b2Fixture* f) {
    for (const c_Contact& c : list)
        if (c.m_fixtureA == f || c.m_fixtureB == f) return true;
    return false;
}

// A listener can name a fixture in three places: the touching list, the current list and the keys
// of its stored points. Looking in only one would let a stale record in another go unnoticed.
bool ListenerHas(const c_ContactListener& l, const b2Fixture* f) {
    if (ListHas(l.m_touching, f) || ListHas(l.m_current, f)) return true;
    for (const auto& [c, p] : l.m_positions)
        if (c.m_fixtureA == f || c.m_fixtureB == f) return true;
    return false;
}

// Looks the listener up by address in the manager's list. A Ref held by a test keeps a listener
// alive after the manager drops it, so being alive does not mean being registered.
bool Registered(const c_PhysicsEngine& e, const c_ContactListener* l) {
    for (const c_ContactListener* x : e.m_contactManager->m_listeners)
        if (x == l) return true;
    return false;
}

TEST(Contacts, AListenerOnOneFixtureSeesBeginAndEndAndKeepsItsContactsAndPoints) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    // With half size 5 this box spans x from -5 to 5 and the static one at 9 spans 4 to 14. They
    // share 4 to 5, which is why the contact point is expected there, with 0.1 to spare on each
    // side.
    b2Body* a = Box(*e->m_world, 0.0f, 0.0f);
    b2Body* b = Box(*e->m_world, 9.0f, 0.0f, 5.0f, b2_staticBody);
    b2Body* c = Box(*e->m_world, 100.0f, 0.0f);  // a pair that is none of its business
    Box(*e->m_world, 108.0f, 0.0f);
    Ref<c_ContactListener> l = c_ContactListener::m_new(e.get(), a->GetFixtureList());
    l->m_trackPositions = true;

    StepWorld(*e);
    ASSERT_EQ(l->m_current.size(), 1u);
    // A copy, because the list it comes from is emptied later, while the same contact is still
    // needed to ask whether its point was dropped too.
    const c_Contact seen = l->m_current.front();
    EXPECT_TRUE(seen.p_Involves(a->GetFixtureList()));
    EXPECT_EQ(seen.p_Other(a->GetFixtureList()), b->GetFixtureList());
    EXPECT_FALSE(ListHas(l->m_current, c->GetFixtureList()));
    const b2Vec2* p = l->p_GetPosition2(seen);
    ASSERT_TRUE(p);
    EXPECT_GE(p->x, 3.9f);
    EXPECT_LE(p->x, 5.1f);

    StepWorld(*e);  // still touching: kept through the touching list
    EXPECT_EQ(l->m_current.size(), 1u);
    EXPECT_EQ(l->m_touching.size(), 1u);

    // SetTransform only moves the body; the end of the contact is reported by the next world step,
    // so the lists are checked after that.
    a->SetTransform(b2Vec2(-100.0f, 0.0f), 0.0f);
    StepWorld(*e);
    EXPECT_TRUE(l->m_current.empty());
    EXPECT_TRUE(l->m_touching.empty());
    EXPECT_EQ(l->p_GetPosition2(seen), nullptr);
    EXPECT_FALSE(l->m_dead);
}

TEST(Contacts, AWorldListenerSeesEveryContactAndAFixturelessOneThatDiesOnItsOwnLeaves) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    Box(*e->m_world, 0.0f, 0.0f);
    Box(*e->m_world, 9.0f, 0.0f);
    Box(*e->m_world, 100.0f, 0.0f);
    Box(*e->m_world, 108.0f, 0.0f);
    Ref<c_ContactListener> world = c_ContactListener::m_new(e.get(), nullptr);
    // This must be set before the first step: the stray listener below differs only in keeping
    // auto-destroy on, and it is dead and unregistered after a single update.
    world->m_autoDestroy = false;
    Ref<c_ContactListener> stray = c_ContactListener::m_new(e.get(), nullptr);  // auto-destroy on
    StepWorld(*e);
    // The boxes at 0 and 9 make one contact and those at 100 and 108 the other; the gap from 14 to
    // 95 keeps the pairs apart.
    EXPECT_EQ(world->m_current.size(), 2u);
    EXPECT_TRUE(stray->m_dead);
    EXPECT_FALSE(Registered(*e, stray.get()));
    EXPECT_TRUE(Registered(*e, world.get()));
}

TEST(Contacts, TheSameContactReportedTwiceAsBegunIsRecordedOnce) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    Box(*e->m_world, 0.0f, 0.0f);
    Box(*e->m_world, 9.0f, 0.0f);
    // Steps the world without the listeners' update that StepWorld adds, so the manager's begun
    // list can be examined as the step left it. The 12 and 3 are the velocity and position
    // iterations.
    e->m_world->Step(c_DishEngine::m_STEP, 12, 3);
    ASSERT_EQ(e->m_contactManager->m_begunContacts.size(), 1u);
    b2Contact* live = e->m_contactManager->m_begunContacts.front().m_contact;
    ASSERT_TRUE(live);
    // Reports the live contact a second time by hand, as if the library had called again; the
    // manager has to recognise it and not add another entry.
    e->m_contactManager->p_BeginContact(live);
    EXPECT_EQ(e->m_contactManager->m_begunContacts.size(), 1u);
}

TEST(Contacts, AContactThatBeganAndEndedBeforeOneUpdateIsCurrentForThatUpdateOnly) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    b2Body* a = Box(*e->m_world, 0.0f, 0.0f);
    Box(*e->m_world, 9.0f, 0.0f, 5.0f, b2_staticBody);
    Ref<c_ContactListener> l = c_ContactListener::m_new(e.get(), a->GetFixtureList());
    e->m_world->Step(c_DishEngine::m_STEP, 12, 3);  // begins
    a->SetTransform(b2Vec2(-100.0f, 0.0f), 0.0f);
    e->m_world->Step(c_DishEngine::m_STEP, 12, 3);  // ends; the library may free it now
    // This single update has both the begin and the end to deal with. The listener still gets to
    // see the short contact, but as a record with its library pointer cleared, and the following
    // update removes it.
    e->m_contactManager->p_Update();
    ASSERT_EQ(l->m_current.size(), 1u);
    EXPECT_EQ(l->m_current.front().m_contact, nullptr);  // never handed out after its end
    EXPECT_TRUE(l->m_touching.empty());
    StepWorld(*e);
    EXPECT_TRUE(l->m_current.empty());
}

TEST(Contacts, APairThatEndedAndBeganAgainBeforeOneUpdateStaysTouching) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    b2Body* a = Box(*e->m_world, 0.0f, 0.0f);
    Box(*e->m_world, 9.0f, 0.0f, 5.0f, b2_staticBody);
    Ref<c_ContactListener> l = c_ContactListener::m_new(e.get(), a->GetFixtureList());
    StepWorld(*e);
    ASSERT_EQ(l->m_touching.size(), 1u);
    a->SetTransform(b2Vec2(-100.0f, 0.0f), 0.0f);
    e->m_world->Step(c_DishEngine::m_STEP, 12, 3);  // ends
    a->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    e->m_world->Step(c_DishEngine::m_STEP, 12, 3);  // begins again
    // The end and the new begin of the same pair arrive together here. The later event has to win:
    // dropping the pair would lose a real contact, and adding it again would make two entries.
    e->m_contactManager->p_Update();
    EXPECT_EQ(l->m_current.size(), 1u);
    EXPECT_EQ(l->m_touching.size(), 1u);
    StepWorld(*e);
    EXPECT_EQ(l->m_current.size(), 1u);
    // The library contact from the first touch was destroyed when the boxes parted, so the record
    // has to answer for the one that replaced it.
    EXPECT_TRUE(l->m_current.front().p_IsTouching());
}

TEST(Contacts, APointExactlyAtTheOriginKeepsThePointStoredBefore) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    // Circles that overlap by less than the solver's slop stay where they are.
    b2Body* a = Circle(*e->m_world, 4.0f, 0.0f, 1.002f);
    b2Body* b = Circle(*e->m_world, 6.0f, 0.0f, 1.002f, b2_staticBody);
    Ref<c_ContactListener> l = c_ContactListener::m_new(e.get(), a->GetFixtureList());
    l->m_trackPositions = true;
    StepWorld(*e);
    ASSERT_EQ(l->m_current.size(), 1u);
    const c_Contact seen = l->m_current.front();
    ASSERT_TRUE(l->p_GetPosition2(seen));
    EXPECT_NEAR(l->p_GetPosition2(seen)->x, 5.0f, 0.01f);
    // Both circles move before the step, so the pair never parts and its stored point is not
    // dropped. Centres at -1 and 1 put the new point exactly at 0, and the lookup must still give
    // the old 5.
    a->SetTransform(b2Vec2(-1.0f, 0.0f), 0.0f);
    b->SetTransform(b2Vec2(1.0f, 0.0f), 0.0f);
    StepWorld(*e);
    ASSERT_EQ(l->m_current.size(), 1u);
    ASSERT_TRUE(l->p_GetPosition2(seen));
    EXPECT_NEAR(l->p_GetPosition2(seen)->x, 5.0f, 0.01f);
    // Anywhere else the point follows.
    a->SetTransform(b2Vec2(9.0f, 0.0f), 0.0f);
    b->SetTransform(b2Vec2(11.0f, 0.0f), 0.0f);
    StepWorld(*e);
    ASSERT_TRUE(l->p_GetPosition2(seen));
    EXPECT_NEAR(l->p_GetPosition2(seen)->x, 10.0f, 0.01f);
}

// Ways a fixture leaves the world while contacts of it are recorded.
struct GoneCase {
    // Also serves as the test's name suffix, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    bool beforeListenersUpdate;  // between the world step and the listeners' update
    bool fixtureOnly;            // the fixture alone, not its body
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside GoneCase;
// without it a failure would print the struct as raw bytes.
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class FixtureGone : public testing::TestWithParam<GoneCase> {};

// Three listeners watch one contact: a world-wide one, one on the fixture that goes and one on its
// partner. The loss must clear the record from all three, yet only the listener whose own fixture
// went may die.
TEST_P(FixtureGone, LeavesNoRecordAndItsListenerGoes) {
    const GoneCase& c = GetParam();
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    b2Body* a = Box(*e->m_world, 0.0f, 0.0f);
    b2Body* b = Box(*e->m_world, 9.0f, 0.0f);
    Ref<c_ContactListener> world = c_ContactListener::m_new(e.get(), nullptr);
    world->m_autoDestroy = false;
    world->m_trackPositions = true;
    Ref<c_ContactListener> mine = c_ContactListener::m_new(e.get(), b->GetFixtureList());
    Ref<c_ContactListener> other = c_ContactListener::m_new(e.get(), a->GetFixtureList());
    other->m_trackPositions = true;
    // Before the update the contact is recorded in the manager's begun list; after it, in the
    // listeners. Each branch first asserts that there is a record, so the later checks cannot pass
    // on empty lists.
    if (c.beforeListenersUpdate) {
        e->m_world->Step(c_DishEngine::m_STEP, 12, 3);
        ASSERT_TRUE(ListHas(e->m_contactManager->m_begunContacts, b->GetFixtureList()));
    } else {
        StepWorld(*e);
        ASSERT_TRUE(ListenerHas(*mine, b->GetFixtureList()));
        ASSERT_TRUE(ListenerHas(*world, b->GetFixtureList()));
    }

    // Saved before the destruction, since the body can no longer be asked afterwards. From then on
    // it serves only as an address to compare.
    const b2Fixture* gone = b->GetFixtureList();
    if (c.fixtureOnly) e->p_DestroyFixture(b->GetFixtureList());
    else e->p_DestroyBody(b);

    // The ended list matters as well: Box2D reports the end of a touching contact while destroying
    // its fixture, which could leave a fresh record of it there.
    for (const t_ContactList* list : {&e->m_contactManager->m_begunContacts, &e->m_contactManager->m_endedContacts})
        EXPECT_FALSE(ListHas(*list, gone));
    for (const c_ContactListener* l : {world.get(), mine.get(), other.get()}) EXPECT_FALSE(ListenerHas(*l, gone));
    // World-wide listeners are built with a null fixture, so this flag is what marks a listener
    // that had a fixture and lost it.
    EXPECT_TRUE(mine->m_fixtureLost);
    EXPECT_FALSE(mine->p_CareAboutContact(c_Contact()));  // never turns into a world-wide listener

    StepWorld(*e);
    StepWorld(*e);
    EXPECT_TRUE(mine->m_dead);
    EXPECT_FALSE(Registered(*e, mine.get()));
    EXPECT_TRUE(other->m_current.empty());
    EXPECT_TRUE(world->m_current.empty());
    EXPECT_FALSE(world->m_dead);
}

// The four cases pair both moments with both ways of going.
INSTANTIATE_TEST_SUITE_P(Moments, FixtureGone,
                         testing::Values(GoneCase{"BodyAfterListenersUpdate", false, false},
                                         GoneCase{"BodyBeforeListenersUpdate", true, false},
                                         GoneCase{"FixtureAfterListenersUpdate", false, true},
                                         GoneCase{"FixtureBeforeListenersUpdate", true, true}),
                         vt_test::NameOf(&GoneCase::name));

TEST(Contacts, ListenersOutlivingTheirWorldAreDeadAndHoldNothing) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    b2Body* a = Box(*e->m_world, 0.0f, 0.0f);
    Box(*e->m_world, 9.0f, 0.0f);
    Ref<c_ContactListener> l = c_ContactListener::m_new(e.get(), a->GetFixtureList());
    l->m_trackPositions = true;
    StepWorld(*e);
    ASSERT_FALSE(l->m_current.empty());
    // Destroys the engine and its world although the listener still pointed to it, so a listener
    // does not keep its engine alive. The body pointers above dangle from here on.
    e.reset();
    EXPECT_TRUE(l->m_dead);
    EXPECT_EQ(l->m_engine, nullptr);
    EXPECT_EQ(l->m_fixture, nullptr);
    EXPECT_TRUE(l->m_current.empty());
    EXPECT_TRUE(l->m_positions.empty());
    // Both calls must cope with a null engine and fixture; getting through them without a crash is
    // the check.
    l->p_Update();
    l->p_Destroy();
}

}  // namespace

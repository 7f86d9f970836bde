/*
 * Keeps a program-wide list of living items and makes, identifies, runs and ends the items in it.
 * m_CreateClass picks the class, registers the item, attaches its body and then runs p_InitSpecial
 * and p_Init, which rely on that order. Afterwards p_Update7 drives behaviours and lights, while
 * p_UpdateInTime2 applies drag and buoyancy. Death goes through p_Die, which takes the item off
 * the list and destroys its body, so lookups by id or body find living items alone.
 */
#include "creature/item.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creature/contacts.h"
#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/sprite.h"
#include "scene2d/zellight.h"

namespace {

// Every item that has not died, in the order made (all dishes together;
// a dish asks for its own).
std::vector<c_Item*>& livingItems() {
    // Built on the first call, so an item can register whatever the order in which static objects
    // are initialised. The pointers own nothing; the destructor takes an item off the list before
    // it goes.
    static std::vector<c_Item*> items;
    return items;
}

// Draws after which a taken id is looked for by walking the range instead.
constexpr int32_t k_ID_DRAWS = 64;

constexpr int32_t k_BUMP_MS = 5000;
constexpr int32_t k_BUMP_KICK_LOW = -16;
constexpr int32_t k_BUMP_KICK_HIGH = 15;
constexpr int32_t k_DECOMPOSE_SECONDS_LOW = 10;
constexpr int32_t k_DECOMPOSE_SECONDS_HIGH = 19;

constexpr int32_t k_EGG_HATCH_MS_LOW = 7000;
constexpr int32_t k_EGG_HATCH_MS_HIGH = 12000;  // exclusive
constexpr int32_t k_NEST_SPAWN_MS_LOW = 7000;
constexpr int32_t k_NEST_SPAWN_MS_HIGH = 20000;  // exclusive
constexpr int32_t k_NEST_SETTLE_MS = 100;
constexpr int32_t k_PLANKTON_BUMP_MS = 10000;
constexpr float k_PLANKTON_DAMPING = 0.5f;

// Water drag acts on an item as on a body part: whenever its speed squared
// exceeds this (px²/s²), so a slow drift is damped too.
constexpr float k_DRAG_MIN_SPEED_SQUARED = 1.0f;

// The body leaves the world (one without fixtures too).
void destroyBody(c_PhysicsEngine& engine, b2Body* body) {
    if (body->GetFixtureList()) {
        engine.p_DestroyBody(body);
    } else if (engine.m_world) {
        // The sprite side is told first, because the pointer is no longer valid once the world has
        // destroyed the body.
        bb_box2dsprites_ForgetBody(body);
        engine.m_world->DestroyBody(body);
    }
}

}  // namespace

// ---------------------------------------------------------------- types

int32_t c_Item::m_GetType(const std::string& name) {
    // An unknown name cannot be told from a plant by the result: "ROCK" gives 1, while both
    // "plant" and "coral" give 0.
    const std::string key = bb_text_ToLower(name);
    for (size_t i = 0; i < m_TYPE_NAMES.size(); ++i)
        if (bb_text_ToLower(m_TYPE_NAMES[i]) == key) return static_cast<int32_t>(i);
    return k_ITEM_PLANT;
}

const std::string& c_Item::m_GetTypeName(int32_t index) {
    // Both choices are static strings, so the returned reference stays valid after the call.
    return m_IsValid(index) ? m_TYPE_NAMES[static_cast<size_t>(index)] : m_STUFF;
}

bool c_Item::m_IsValid(int32_t index) { return index >= 0 && index < static_cast<int32_t>(m_TYPE_NAMES.size()); }

// ---------------------------------------------------------------- registry

std::vector<c_Item*> c_Item::m_ItemsOf(const c_DishEngine* dish) {
    // The result is a copy, so items may be made or die while a caller walks it without upsetting
    // the loop.
    std::vector<c_Item*> out;
    for (c_Item* i : livingItems())
        if (i->m_dish == dish) out.push_back(i);
    return out;
}

c_Item* c_Item::m_GetItemByID(const c_DishEngine* dish, int32_t id) {
    // An item is registered with id 0 until p_Init draws one, so 0 must never match.
    if (id <= 0) return nullptr;
    for (c_Item* i : livingItems())
        if (i->m_dish == dish && i->m_id == id) return i;
    return nullptr;
}

c_Item* c_Item::m_FromBody(const b2Body* body) {
    // Without this check, null would match a living item that was made without a body.
    if (!body) return nullptr;
    for (c_Item* i : livingItems())
        if (i->m_body == body) return i;
    return nullptr;
}

bool c_Item::m_IdInUse(const c_DishEngine* dish, int32_t id) { return m_GetItemByID(dish, id) != nullptr; }

int32_t c_Item::m_RandomInt(int32_t low, int32_t high) {
    if (high <= low) return low;
    const int32_t span = high - low + 1;
    // Both ends can be drawn. For -16 to 15 the span is 32, so a draw of 0.5 gives k = 16 and the
    // result 0. The clamp keeps a product that reaches 32 at 31, which is high itself.
    const int32_t k = std::min(span - 1, bb_maths_Trunc(bb_random_Rnd() * static_cast<float>(span)));
    return low + std::max(0, k);
}

int32_t c_Item::m_DrawUnusedId(const c_DishEngine* dish) {
    int32_t id = k_ITEM_ID_FIRST;
    for (int32_t n = 0; n < k_ID_DRAWS; ++n) {
        id = m_RandomInt(k_ITEM_ID_FIRST, k_ITEM_ID_LAST);
        if (!m_IdInUse(dish, id)) return id;
    }
    // A crowded dish: take the next free id after the last draw.
    for (int32_t n = 0; n <= k_ITEM_ID_LAST - k_ITEM_ID_FIRST; ++n) {
        // The search wraps round at the end of the range: if the last draw was 99998, n = 1 gives
        // (89998 + 1) % 89999 = 0, so 10000 is tried next. The loop visits each of the 89999 ids
        // once.
        const int32_t candidate = k_ITEM_ID_FIRST + (id - k_ITEM_ID_FIRST + n) % (k_ITEM_ID_LAST - k_ITEM_ID_FIRST + 1);
        if (!m_IdInUse(dish, candidate)) return candidate;
    }
    bb_printlog_PrintLog("ERROR: every item id of the dish is taken");
    return id;
}

bool c_Item::p_SetId(int32_t id) {
    // Taking the id it already has succeeds. Only a clash is checked, not the range: an id of 0 or
    // less finds no holder and is accepted.
    c_Item* holder = m_GetItemByID(m_dish, id);
    if (holder && holder != this) {
        bb_printlog_PrintLog("ERROR: item id " + std::to_string(id) + " is taken by another item of the dish");
        return false;
    }
    m_id = id;
    return true;
}

void c_Item::p_Register() {
    // A second entry would make m_ItemsOf return the item twice.
    if (m_registered) return;
    livingItems().push_back(this);
    m_registered = true;
}

void c_Item::p_Unregister() {
    if (!m_registered) return;
    auto& items = livingItems();
    // Erasing this way keeps the others in the order they were made. Both p_Die and the destructor
    // come here, and the flag makes the second call do nothing.
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
    m_registered = false;
}

// ---------------------------------------------------------------- making

Ref<c_Item> c_Item::m_CreateClass(c_DishEngine* dish, b2Body* body, const std::string& className) {
    if (!dish) {
        bb_printlog_PrintLog("ERROR: an item needs a dish");
        return nullptr;
    }
    const std::string name = bb_text_ToLower(className);
    Ref<c_Item> item;
    if (name == "egg") item = bb_New<c_ItemEgg>();
    else if (name == "faenest") item = bb_New<c_ItemNest>();
    else if (name == "plankton") item = bb_New<c_ItemPlankton>();
    else item = bb_New<c_ItemGeneric>();
    item->m_dish = dish;
    if (dish->m_physics) item->m_engineRef = dish->m_physics;
    item->p_Register();
    // The body comes before p_InitSpecial because plankton sets damping on it, and p_InitSpecial
    // comes before p_Init because it decides whether contact listeners are made.
    item->p_SetBody(body);
    item->p_InitSpecial();
    item->p_Init();
    return item;
}

c_Item::~c_Item() {
    p_Unregister();
    for (const Ref<c_ContactListener>& l : m_contactListeners) l->p_Destroy();
    // An item dropped without dying takes its body along, while the world
    // still exists (a world that went first took the body with it).
    if (m_body && !m_dead)
        if (Ref<c_PhysicsEngine> engine = m_engineRef.lock()) {
            m_body->GetUserData().pointer = 0;
            destroyBody(*engine, m_body);
        }
    m_body = nullptr;
}

// The temporary strong reference ends with this call, so the raw pointer is good only while
// something else keeps the engine alive. It is null once the engine is gone.
c_PhysicsEngine* c_Item::p_engine() const { return m_engineRef.lock().get(); }

void c_Item::p_SetBody(b2Body* body) {
    m_body = body;
    m_area = 0.0f;
    if (!body) return;
    // At density 1 a fixture's mass equals its area: a 2 by 3 box adds 6, an edge or chain adds 0.
    // Overlapping fixtures are counted separately, and a result that is not finite is left out.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0f);
        if (std::isfinite(md.mass)) m_area += md.mass;
    }
    // The item is the body's user data as the tiles expect; the game finds
    // items through the registry (m_FromBody), never by casting it.
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void c_Item::p_Init() {
    if (m_listensToContacts && m_body) {
        c_PhysicsEngine* engine = p_engine();
        for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
            m_contactListeners.push_back(c_ContactListener::m_new(engine, f));
    }
    m_id = m_DrawUnusedId(m_dish);
}

// ---------------------------------------------------------------- living

Ref<c_Timer> c_Item::p_GetTimer(const std::string& name) const { return c_Timer::m_Get(m_timers, name); }

void c_Item::p_Update7(bool live) {
    if (m_dead) return;
    // Behaving may end the item, yet its lights still get this frame's update, as death is checked
    // only on entry.
    if (live) p_Behave();
    for (const Ref<c_ZelLight>& light : m_lights)
        if (light) light->p_Update();
}

void c_Item::p_Kick(int32_t low, int32_t high) {
    // Both numbers are drawn before the body check, so an item without a body uses up as many
    // random values as one with a body.
    const int32_t i = m_RandomInt(low, high);
    const int32_t j = m_RandomInt(low, high);
    if (!m_body) return;
    const float m = m_body->GetMass();
    // Scaling by mass makes the kick a change of velocity: with i = 8 and mass 2 the impulse is
    // 16, which adds 8 to the speed along x whatever the item weighs.
    const b2Vec2 impulse(static_cast<float>(i) * m, static_cast<float>(j) * m);
    if (!bb_physics_IsFinite(impulse)) return;
    m_body->ApplyLinearImpulse(impulse, m_body->GetWorldCenter(), true);
}

void c_Item::p_Behave() {
    // A behaviour may end the item (decompose); walk a copy of the names.
    const std::vector<std::string> behaviours = m_behaviours;
    for (const std::string& b : behaviours) {
        if (m_dead) return;
        if (b == m_BEHAVIOUR_BUMP) {
            // The timer is stored in m_timers under the behaviour's name, so it is made on the
            // first live update and found again on later ones.
            Ref<c_Timer> t = p_GetTimer(m_BEHAVIOUR_BUMP);
            if (!t) {
                t = c_Timer::m_Create(m_BEHAVIOUR_BUMP, k_BUMP_MS, &m_timers);
                t->p_Randomize(0);
            }
            if (t->p_Tick(-1)) {
                p_Kick(k_BUMP_KICK_LOW, k_BUMP_KICK_HIGH);
                t->p_Randomize(0);
            }
        } else if (b == m_BEHAVIOUR_DECOMPOSE) {
            Ref<c_Timer> t = p_GetTimer(m_BEHAVIOUR_DECOMPOSE);
            if (!t) {
                // The lifetime is drawn once, in whole seconds from 10 to 19.
                const int32_t seconds = m_RandomInt(k_DECOMPOSE_SECONDS_LOW, k_DECOMPOSE_SECONDS_HIGH);
                t = c_Timer::m_Create(m_BEHAVIOUR_DECOMPOSE, seconds * 1000, &m_timers);
            }
            if (t->p_Tick(-1)) {
                p_Die();
                return;
            }
            // The share of life left: 3000 of 12000 ms gives 0.25. A zero duration gives 0 instead
            // of a division by zero.
            const float left =
                t->m_duration > 0 ? static_cast<float>(t->m_remaining) / static_cast<float>(t->m_duration) : 0.0f;
            // Taking the smaller value means fading never brightens a sprite: one at alpha 0.5
            // stays there until less than half the time is left.
            for (const Ref<c_ZelSprite>& sp : m_sprites)
                if (sp && sp->m_color) sp->m_color->m_alpha = std::min(sp->m_color->m_alpha, left);
        }
    }
}

void c_Item::p_DropDeadListeners() {
    m_contactListeners.erase(std::remove_if(m_contactListeners.begin(), m_contactListeners.end(),
                                            [](const Ref<c_ContactListener>& l) { return !l || l->m_dead; }),
                             m_contactListeners.end());
}

void c_Item::p_UpdateInTime2() {
    if (m_dead || !m_body) return;
    c_PhysicsEngine* engine = p_engine();
    // A sleeping or disabled body feels neither drag nor buoyancy: a force
    // would wake a resting item every step.
    if (engine && m_body->IsAwake() && m_body->IsEnabled()) {
        if (m_body->GetLinearVelocity().LengthSquared() > k_DRAG_MIN_SPEED_SQUARED)
            engine->p_ApplyDragForce(m_body, m_drag, 0u, b2Vec2(0.0f, 0.0f), nullptr);
        // Scaling by area lifts large items in proportion: a buoyancy of -3 on an area of 4 gives
        // a force of -12 along y, whatever the fixtures' density.
        if (m_buoyancy != 0.0f) engine->p_ApplyForce(m_body, b2Vec2(0.0f, m_buoyancy * m_area), nullptr);
    }
    p_DropDeadListeners();
}

void c_Item::p_Die() {
    if (m_dead) return;
    // Set before the body goes, so a nested call returns at once.
    m_dead = true;
    p_Unregister();
    for (const Ref<c_ContactListener>& l : m_contactListeners) l->p_Destroy();
    if (m_body) {
        // Box2D reports ending contacts while it destroys a body, so the link to the item is cut
        // first.
        m_body->GetUserData().pointer = 0;
        if (Ref<c_PhysicsEngine> engine = m_engineRef.lock()) destroyBody(*engine, m_body);
        m_body = nullptr;
    }
}

float c_Item::p_GiveUpCalories() {
    const float calories = m_calories > 0.0f ? m_calories : 0.0f;
    // Emptied before dying, so a second eater gets 0.
    m_calories = 0.0f;
    p_Die();
    return calories;
}

Ref<c_Vector2> c_Item::p_GetPosition() const {
    // An item without a body reports the origin, which is why p_Hatch reads the position before it
    // calls p_Die.
    if (!m_body) return c_Vector2::m_new2(0.0f, 0.0f);
    const b2Vec2 p = m_body->GetPosition();
    return c_Vector2::m_new2(p.x, p.y);
}

bool c_Item::p_PositionIsWithin2(const c_Vector2& point) const {
    if (!m_body) return false;
    const b2Vec2 p(point.p_x(), point.p_y());
    for (const b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
        if (f->GetShape()->TestPoint(m_body->GetTransform(), p)) return true;
    return false;
}

// ---------------------------------------------------------------- classes

void c_ItemEgg::p_InitSpecial() {
    m_listensToContacts = true;
    m_type = k_ITEM_EGG;
    // m_RandomInt includes its upper end, hence the - 1: the egg hatches after 7000 to 11999 ms.
    // The egg holds this timer itself, and m_Genesis pauses it for a player egg.
    m_hatchTimer = c_Timer::m_Create("hatch", m_RandomInt(k_EGG_HATCH_MS_LOW, k_EGG_HATCH_MS_HIGH - 1), nullptr);
    m_hatchTimer->m_loop = false;
    m_calories = m_CALORIES;
}

void c_ItemEgg::p_SkipCollisionsWithGroup(int16_t group) {
    if (!m_body) return;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = group;
        // Setting the filter also makes Box2D reconsider contacts the fixture already has.
        f->SetFilterData(filter);
    }
}

void c_ItemNest::p_InitSpecial() {
    m_listensToContacts = true;
    // Type alone does not tell a nest from a plant.
    m_type = k_ITEM_PLANT;
    m_settling = true;
    m_spawnTimer = c_Timer::m_Create2(m_RandomInt(k_NEST_SPAWN_MS_LOW, k_NEST_SPAWN_MS_HIGH - 1), true);
    m_settleTimer = c_Timer::m_Create2(k_NEST_SETTLE_MS, true);
}

void c_ItemPlankton::p_InitSpecial() {
    m_listensToContacts = true;
    m_type = k_ITEM_PLANKTON;
    // Held outside m_timers, so it is separate from the timer p_Behave makes under the same name.
    m_bumpTimer = c_Timer::m_Create(m_BEHAVIOUR_BUMP, k_PLANKTON_BUMP_MS, nullptr);
    m_bumpTimer->p_Randomize(0);
    if (m_body) {
        m_body->SetLinearDamping(k_PLANKTON_DAMPING);
        m_body->SetAngularDamping(k_PLANKTON_DAMPING);
    }
}

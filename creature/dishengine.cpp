/*
 * Runs a dish: it owns the lists of creatures and items, and the physics, camera and sounds they
 * share. An update moves the camera and creatures, runs as many fixed steps as the clock grants,
 * then raises dust and wave forces from the result before items, room and sounds follow. Within a
 * step, creatures, currents and items act first and the physics then moves the bodies. Dead
 * creatures and items are first flagged and leave the lists in a later update, and loops whose
 * calls may change a list walk a copy of it. Drawing reads the same lists, painting the
 * environment once until a redraw is asked for.
 */
#include "creature/dishengine.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/item.h"
#include "engine/input.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/particleemitter.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"

namespace {

// Debug keys held during play.
constexpr int32_t kDebugLinesKey = 'F';   // draw the debug force lines
constexpr int32_t kPositionLogKey = 'P';  // log every creature's position and the room size

bool keyDown(int32_t key) { return c_Key::m_Down(key, "") != 0; }

struct EmitterRow {
    // Must be lower case, because p_EmitParticles lowers the name it is given before looking it
    // up.
    const char* key;
    const char* svg;
    bool bubbles;
    float variation;
};

// The variation is a starting value: p_EmitParticles sets it anew from the strength of each burst.
constexpr EmitterRow kEmitters[] = {
    {"dust", "gfx/effects/dust.svg", false, 0.8f},
    {"bubble", "gfx/effects/bubble.svg", true, 1.5f},
    {"gib", "gfx/effects/dust.svg", false, 0.8f},
};

}  // namespace

c_DishEngine::c_DishEngine() { m_backgroundColor = c_ZelColor::m_new(22.0f / 255.0f, 58.0f / 255.0f, 62.0f / 255.0f); }

// Builds a dish without canvas or emitters; drawing and particle calls then return early, so it
// can be stepped with nothing to show.
Ref<c_DishEngine> c_DishEngine::m_new(float gravityY) {
    auto d = bb_New<c_DishEngine>();
    d->m_physics = c_PhysicsEngine::m_new(gravityY);
    // Physics, camera and sounds get plain pointers into this dish, so the destructor has to clear
    // them in case one of those objects outlives it.
    d->m_physics->m_creatures = &d->m_creatures;
    // Turns off Box2D's continuous collision, which saves time per step but lets a very fast body
    // pass through a thin wall between two steps.
    d->m_physics->m_world->SetContinuousPhysics(false);
    d->m_camera = c_Camera::m_new(nullptr, d.get());
    d->m_sounds->m_camera = d->m_camera.get();
    d->m_bumpTimer = c_Timer::m_Create2(m_BUMP_INTERVAL, false);
    return d;
}

Ref<c_DishEngine> c_DishEngine::m_new(const Ref<c_ZelCanvas>& canvas, const Ref<c_ZelParticleManager>& manager,
                                      float gravityY) {
    bb_printlog_PrintLog("## Making physics dish & engine");
    auto d = m_new(gravityY);
    // Until m_live is set, p_Step updates the creatures but runs no currents, items or physics,
    // and p_Update raises neither dust nor waves.
    d->m_live = false;
    d->m_canvas = canvas;
    d->m_camera->m_canvas = canvas;
    d->m_particleManager = manager;
    // Must follow the canvas and manager assignments, since it reads both.
    d->p_InitParticleEmitters();
    return d;
}

c_DishEngine::~c_DishEngine() {
    // Others may still hold references to a creature, so each is detached and loses its pointer to
    // the dish. This happens while the physics world still exists, as members are destroyed after
    // this body has run.
    for (const Ref<c_Creature>& c : m_creatures) {
        c->p_Detach();
        c->m_dish = nullptr;
    }
    if (m_physics) m_physics->m_creatures = nullptr;
    if (m_camera) m_camera->m_dish = nullptr;
    if (m_sounds) m_sounds->m_camera = nullptr;
}

void c_DishEngine::p_InitParticleEmitters() {
    Ref<c_ZelCanvas> canvas = m_canvas;
    Ref<c_ZelParticleManager> manager = m_particleManager;
    // Without a canvas m_emitters stays empty and p_EmitParticles quietly does nothing.
    if (!canvas) return;
    const Ref<c_DrawLayer> layer = canvas->p_GetLayer("main");
    for (const EmitterRow& row : kEmitters) {
        const Ref<c_SVG> svg = c_Asset::m_svg(row.svg, 0.5f, 0.5f);
        const std::vector<Ref<c_PolySprite>> sprites =
            svg ? bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f) : std::vector<Ref<c_PolySprite>>{};
        // A missing drawing costs just that one effect; the remaining rows are still set up.
        if (sprites.empty()) {
            bb_printlog_PrintLog(std::string("ERROR: no drawing for the dish's ") + row.key + " particles");
            continue;
        }
        Ref<c_ZelParticleEmitter> emitter;
        if (row.bubbles) {
            emitter = c_EmitterBubbles::m_new2();
        } else {
            emitter = c_EmitterDust::m_new2();
        }
        emitter->p_Init14(sprites.front(), layer, 1, 100);
        emitter->m_active = false;  // bursts only when the dish asks
        emitter->p_SetupVariation(row.variation);
        if (manager) emitter->p_SetManager(manager);
        m_emitters[row.key] = emitter;
    }
}

c_Vector2 c_DishEngine::p_RoomSizePixels() const {
    // Zero here means no room, not a tiny one, so p_UpdateCreatures tests m_room before it wraps
    // anything.
    if (!m_room) return c_Vector2(0.0f, 0.0f);
    const c_Vector2 tiles = m_room->p_SizeInTiles();
    return c_Vector2(tiles.p_x() * m_TILE, tiles.p_y() * m_TILE);
}

// ---------------------------------------------------------------- update

void c_DishEngine::p_Update() {
    Ref<c_ZelCanvas> canvas = m_canvas;
    if (canvas && c_Cursor::m_main && c_Cursor::m_main->m_busy <= 0 &&
        (c_Cursor::m_left().p_WentDown() || c_Cursor::m_right().p_WentDown()) && m_clock->m_timeModifier > 0.0f &&
        canvas->p_GetLayer("main"))
        p_EmitParticles("bubble", *canvas->p_CursorPos2("main"), 0.5f, nullptr);
    // Set before the steps run, so that the forces of this update are recorded for p_Draw3 to
    // show.
    if (m_physics) m_physics->m_recordDebugForces = keyDown(kDebugLinesKey);
    m_camera->p_Update();
    // Creatures act and wrap before the simulation, so the steps below start from their new
    // places.
    p_UpdateCreatures();
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_Checkin("asim");
    p_UpdateSimulation();
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_Checkout("asim");
    if (m_live) {
        // Reads the contacts that the steps above have just left. The wave force after it is meant
        // for the steps of the next update.
        p_UpdateBumpContacts();
        p_UpdateWaveForce();
    }
    p_UpdateItems();
    if (m_room) m_room->p_Update();
    m_sounds->p_Update();
}

void c_DishEngine::p_UpdateCreatures() {
    const c_Vector2 room = p_RoomSizePixels();
    const float w = room.p_x(), h = room.p_y();
    // Dead creatures are collected first and removed at the end. One that dies during its own
    // p_Update below is collected in the next update.
    m_deadCreatures.clear();
    const std::vector<Ref<c_Creature>> creatures = m_creatures;
    for (const Ref<c_Creature>& c : creatures) {
        if (c->m_dead) {
            m_deadCreatures.push_back(c);
        } else {
            c->p_Update();
        }
    }
    // Without a room there is nothing to wrap around.
    if (m_room) {
        for (const Ref<c_Creature>& c : creatures) {
            if (c->m_branches.empty()) continue;
            const Ref<c_Vector2> at = c->p_GetPosition();
            const float x = at->p_x(), y = at->p_y();
            bool fired = false;
            c_Vector2 target(x, y);
            // Every rule builds its target from the current position; the
            // last one that fires wins, so a creature out on both axes moves
            // vertically now and horizontally in the next update.
            if (x < -m_WRAP_OUTSIDE) target = c_Vector2(w + m_WRAP_REENTER, y), fired = true;
            // The re-entry distance must not exceed the outside distance. Otherwise a creature put
            // down at -m_WRAP_REENTER would already count as out on the left and be thrown back
            // across the room in the next update.
            if (x > w + m_WRAP_OUTSIDE) target = c_Vector2(-m_WRAP_REENTER, y), fired = true;
            if (y < -m_WRAP_OUTSIDE) target = c_Vector2(x, h + m_WRAP_REENTER), fired = true;
            if (y > h + m_WRAP_OUTSIDE) target = c_Vector2(x, -m_WRAP_REENTER), fired = true;
            if (!fired) continue;
            c->p_Teleport(target);
            // The followed creature has just crossed the whole room, so the camera is told to jump
            // with it.
            if (m_camera->p_CameraFollowingCreature() == c.get()) m_camera->m_jump = true;
        }
    }
    if (keyDown(kPositionLogKey))
        for (const Ref<c_Creature>& c : creatures)
            bb_printlog_PrintLog("  room dims: " + room.p_ToString2(false) +
                                 "  creature pos : " + c->p_GetPosition()->p_ToString2(false));
    for (const Ref<c_Creature>& c : m_deadCreatures) p_RemoveCreature(c);
    m_deadCreatures.clear();
}

void c_DishEngine::p_UpdateSimulation() {
    // Without a frame clock (tools that step by hand) the clock stands.
    if (!c_TimeKeeper::m_main) return;
    const int64_t now = m_frameTime.p_Read(c_TimeKeeper::m_main->m_time);
    // The clock turns elapsed time into a number of steps, which may be 0 or several. Each is
    // m_STEP long whatever the frame rate.
    const int32_t steps = m_clock->p_BeginRun(now);
    for (int32_t i = 0; i < steps; ++i) p_Step();
    // With the water stopped, the forces given in each update (the wave, the
    // drag tool's pull) would otherwise pile up and throw the bodies when
    // time runs again.
    if (steps == 0 && m_physics) m_physics->p_DropForces();
    // Matches the particles to the clock's speed when p_EndRun returns true, as p_SetTimeMod does
    // for a change made from outside.
    if (m_clock->p_EndRun())
        if (Ref<c_ZelParticleManager> manager = m_particleManager) manager->m_speed = m_clock->m_timeModifier;
}

void c_DishEngine::p_Step() {
    ++m_stepsRun;
    // Cleared in each step, so the debug lines show the forces of the last step alone.
    if (m_physics) m_physics->m_debugForces.clear();
    c_TimeKeeper* keeper = c_TimeKeeper::m_main.get();
    if (keeper) c_TimeKeeper::m_Checkin("crea");
    // Creatures may be added or removed while they are updated; the copy keeps the loop valid, and
    // a newcomer waits for the next step.
    const std::vector<Ref<c_Creature>> creatures = m_creatures;
    for (const Ref<c_Creature>& c : creatures) c->p_UpdateInTime(m_STEP, m_live);
    if (keeper) c_TimeKeeper::m_Checkout("crea");
    if (!m_live || !m_physics) return;
    if (m_room) m_room->p_StepCurrents();
    if (keeper) c_TimeKeeper::m_Checkin("item");
    const std::vector<Ref<c_Item>> items = m_items;
    for (const Ref<c_Item>& item : items) item->p_UpdateInTime2();
    if (keeper) c_TimeKeeper::m_Checkout("item");
    if (keeper) c_TimeKeeper::m_Checkin("phys");
    // Comes last, so that the forces given by creatures, currents and items in this step move the
    // bodies in the same step.
    m_physics->p_Update6(m_STEP);
    if (keeper) c_TimeKeeper::m_Checkout("phys");
}

void c_DishEngine::p_UpdateBumpContacts() {
    if (!m_physics || !m_bumpTimer) return;
    // While time stands nothing moves and nothing bumps: a body keeps the
    // speed it had when time stopped, and dust raised for it every interval
    // would pile up without ageing.
    if (!m_clock->p_Running()) return;
    m_bumpTimer->p_Tick(-1);
    // The timer is set again where dust is raised, not here. If no contact qualifies, the search
    // goes on in later updates instead of waiting another interval.
    if (!m_bumpTimer->m_fired) return;
    Ref<c_ZelCanvas> canvas = m_canvas;
    if (!canvas || !canvas->p_GetLayer("main")) return;
    const Ref<c_DrawLayer> main = canvas->p_GetLayer("main");
    for (b2Contact* contact = m_physics->m_world->GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching()) continue;
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        const bool aData = a->GetUserData().pointer != 0, bData = b->GetUserData().pointer != 0;
        // Parts and items carry user data, walls and terrain none: dust
        // rises where something bumps into the room.
        if (aData && bData) continue;
        // Takes the part or item as the moving body; when neither body carries data, the first one
        // is used. Its speed decides whether there is dust and how much.
        b2Body* candidate = !aData ? b : a;
        if (!aData && !bData) candidate = a;
        // Compared squared, so contacts that are too slow cost no square root.
        const float speed2 = candidate->GetLinearVelocity().LengthSquared();
        if (!(speed2 > m_BUMP_SPEED_SQUARED)) continue;
        // With no manifold points, GetWorldManifold fills in nothing and points[0] below would be
        // meaningless.
        if (contact->GetManifold()->pointCount < 1) continue;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        const b2Vec2 p = manifold.points[0];
        // A point that is not finite, or lies practically at the world's origin, is taken as no
        // usable contact place.
        if (!bb_physics_IsFinite(p) || (std::fabs(p.x) < 1e-6f && std::fabs(p.y) < 1e-6f)) continue;
        const c_Vector2 at(p.x, p.y);
        const Ref<c_Vector2> screen = canvas->p_LayerToScreen(at, main);
        // Tested in screen coordinates, so bumps far out of view raise no dust and leave the timer
        // ready for one that can be seen.
        if (!bb_maths_IsWithinBox2(*screen, c_Vector2(0.0f, 0.0f), *canvas->m_size, 50.0f)) continue;
        // Strength grows with the logarithm of speed, so hard bumps do not flood the view: speed
        // 50 gives ln(10), about 2.3. Below a speed of about 7.5 the floor of 0.4 applies.
        p_EmitParticles("dust", at, std::max(std::log(std::sqrt(speed2) / 5.0f), 0.4f), candidate);
        m_bumpTimer->m_remaining = m_bumpTimer->m_duration;
        // The loop carries on after this, so several contacts in one update can each raise dust
        // before the next wait begins.
        m_bumpTimer->m_fired = false;
    }
}

void c_DishEngine::p_UpdateWaveForce() {
    if (!m_waveForceOn || !m_physics) return;
    const float w = c_Rotator::m_slow * m_waveStrength;
    // A NaN or infinite push would spread into the bodies' velocities, and zero has no effect, so
    // both end here.
    if (w == 0.0f || !std::isfinite(w)) return;
    // The map is a member so that its memory is reused between updates. It must be cleared first,
    // because bodies from the last update may be gone.
    std::unordered_map<const b2Body*, c_Branch*>& parts = m_partsScratch;
    parts.clear();
    for (const Ref<c_Creature>& c : m_creatures)
        for (const Ref<c_Branch>& b : c->m_branches)
            if (b->m_body) parts[b->m_body] = b.get();
    for (b2Body* body = m_physics->m_world->GetBodyList(); body; body = body->GetNext()) {
        // Static bodies cannot be pushed, and sleeping or disabled ones are left at rest.
        if (body->GetType() != b2_dynamicBody || !body->IsAwake() || !body->IsEnabled()) continue;
        auto it = parts.find(body);
        if (it != parts.end()) {
            // Creature parts get the wave as water flow rather than as a direct force, so it adds
            // to whatever other flow the part feels.
            it->second->m_waterFlow.x += w;
        } else {
            // Multiplying by mass gives light and heavy items the same acceleration: with w = 3, a
            // mass of 2 gets force 6 and still accelerates by 3.
            m_physics->p_ApplyForce(body, b2Vec2(w * body->GetMass(), 0.0f), nullptr);
        }
    }
}

// ---------------------------------------------------------------- drawing

void c_DishEngine::p_Draw3() {
    Ref<c_ZelCanvas> canvas = m_canvas;
    if (!canvas) return;
    p_DrawEnvironment();
    if (m_room) m_room->p_Draw5(canvas);
    for (const Ref<c_Item>& item : m_items) p_DrawItem(*item);
    const Ref<c_DrawLayer> main = canvas->p_GetLayer("main");
    // Room and items are drawn by now; without the main layer only the creatures and debug lines
    // are left out.
    if (!main) return;
    // Bodies, then lights over every body, then the brains.
    for (const Ref<c_Creature>& c : m_creatures)
        if (!c->m_dead) c->p_DrawBody(main);
    for (const Ref<c_Creature>& c : m_creatures)
        if (!c->m_dead) c->p_DrawLights(main);
    // Each brain inside its body, over the bodies and their lights.
    for (const Ref<c_Creature>& c : m_creatures)
        if (!c->m_dead) c->p_DrawBrain(main);
    if (keyDown(kDebugLinesKey) && m_physics) {
        for (const Ref<c_DebugForce>& f : m_physics->m_debugForces) {
            if (f->m_flag) {
                main->p_SetColor(1.0f, 0.0f, 0.0f);
            } else {
                main->p_SetColor(0.0f, 0.0f, 1.0f);
            }
            main->p_DrawLine(f->m_start.x, f->m_start.y, f->m_end.x, f->m_end.y);
        }
        // Back to white, so the line colour does not tint what is drawn on this layer next.
        main->p_SetColor(1.0f, 1.0f, 1.0f);
    }
}

void c_DishEngine::p_DrawEnvironment() {
    if (m_environmentDrawn) return;
    Ref<c_ZelCanvas> canvas = m_canvas;
    if (!canvas) return;
    // Static drawing must not pick up a transform left on a layer, so each one starts from a clean
    // matrix. Every push is undone by the pop loop below, so no return may be added in between.
    for (auto& [name, layer] : canvas->m_layers) {
        layer->p_PushMatrix();
        layer->p_ResetMatrix();
    }
    if (const Ref<c_DrawLayer> bg = canvas->p_GetLayer("bgcolor")) {
        const c_Vector3& rgb = *m_backgroundColor->m_rgb;
        bg->p_SetColor(rgb.p_x(), rgb.p_y(), rgb.p_z());
        bg->p_DrawRect(0.0f, 0.0f, canvas->m_size->p_x(), canvas->m_size->p_y());
        bg->p_SetColor(1.0f, 1.0f, 1.0f);
    }
    if (m_room) m_room->p_DrawStatics();
    for (auto& [name, layer] : canvas->m_layers) layer->p_PopMatrix();
    m_environmentDrawn = true;
}

void c_DishEngine::p_RedrawEnvironment() {
    // Clears what the static layers hold, so the next p_Draw3 paints on empty layers instead of
    // over the old picture.
    if (Ref<c_ZelCanvas> canvas = m_canvas)
        for (auto& [name, layer] : canvas->m_layers)
            if (layer->m_static) layer->p_Reset();
    m_environmentDrawn = false;
}

// ---------------------------------------------------------------- creatures

void c_DishEngine::p_AddCreature(const Ref<c_Creature>& creature) {
    // A creature listed twice would be updated and drawn twice, so null and repeated additions are
    // ignored.
    if (!creature || std::find(m_creatures.begin(), m_creatures.end(), creature) != m_creatures.end()) return;
    creature->m_dish = this;
    m_creatures.push_back(creature);
}

void c_DishEngine::p_RemoveCreature(const Ref<c_Creature>& creature) {
    if (!creature) return;
    // Runs before the lookup, so a creature that is not in this dish dies too.
    creature->p_Die();
    auto it = std::find(m_creatures.begin(), m_creatures.end(), creature);
    if (it == m_creatures.end()) return;
    // The argument may refer to the very list entry being erased, so this reference keeps the
    // creature alive for the detach and the log line.
    const Ref<c_Creature> held = *it;
    m_creatures.erase(it);
    held->p_Detach();
    bb_printlog_PrintLog("Dish removed creature '" + held->m_name + "'");
}

c_Creature* c_DishEngine::p_GetCreatureByID(int32_t id) const {
    // Ids of zero or less match nothing, so a creature or item without a positive id cannot be
    // found by one.
    if (id <= 0) return nullptr;
    for (const Ref<c_Creature>& c : m_creatures)
        if (c->m_id == id) return c.get();
    return nullptr;
}

void c_DishEngine::p_Clear() {
    // Dies rather than erases: this method itself takes nothing off the lists, and the updates
    // that follow remove what is dead.
    const std::vector<Ref<c_Item>> items = m_items;
    for (const Ref<c_Item>& item : items) item->p_Die();
    const std::vector<Ref<c_Creature>> creatures = m_creatures;
    for (const Ref<c_Creature>& c : creatures) c->p_Die();
    // Creatures that die may leave items behind.
    const std::vector<Ref<c_Item>> left = m_items;
    for (const Ref<c_Item>& item : left) item->p_Die();
    if (m_room) m_room->p_Clear5(this);
}

void c_DishEngine::p_UpdateItems() {
    m_deadItems.clear();
    // An item added by another's update is in m_items at once, but gets its own first update next
    // time.
    const std::vector<Ref<c_Item>> items = m_items;
    for (const Ref<c_Item>& item : items) {
        if (item->m_dead) {
            m_deadItems.push_back(item);
        } else {
            item->p_Update7(m_live);
        }
    }
    for (const Ref<c_Item>& item : m_deadItems) {
        item->p_Die();
        auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it != m_items.end()) m_items.erase(it);
    }
    m_deadItems.clear();
}

void c_DishEngine::p_AddItem(const Ref<c_Item>& item) {
    // Callers must add an item once. Unlike p_AddCreature there is no check for repeats, and a
    // second entry would be updated and drawn again.
    if (item) m_items.push_back(item);
}

void c_DishEngine::p_RemoveItem(const Ref<c_Item>& item) {
    if (!item) return;
    item->p_Die();
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it != m_items.end()) m_items.erase(it);
}

c_Item* c_DishEngine::p_GetItemByID(int32_t id) const {
    if (id <= 0) return nullptr;
    // A dead item waits in the list until the next update, but its id is
    // free at once and may name a new item already.
    for (const Ref<c_Item>& item : m_items)
        if (item->m_id == id && !item->m_dead) return item.get();
    return nullptr;
}

void c_DishEngine::p_DrawItem(const c_Item& item) {
    // Each sprite on its own layer, then each light on its layer at the
    // body's place and angle.
    for (const Ref<c_ZelSprite>& s : item.m_sprites)
        if (s && !s->m_removed) s->p_Draw6(nullptr, true);
    // Lights are placed by the body, so an item without one shows just its sprites.
    if (!item.m_body) return;
    const b2Vec2 p = item.m_body->GetPosition();
    // Box2D gives radians; dividing by radians per degree turns pi / 2 into 90.
    const float degrees = item.m_body->GetAngle() / bb_angles_D2R;
    for (const Ref<c_ZelLight>& light : item.m_lights)
        if (light && light->m_layer) light->p_Draw(light->m_layer, c_Vector2(p.x, p.y), degrees, 1.0f);
}

void c_DishEngine::p_EndDish() { m_sounds->p_ClearAll(); }

// Searches all parts on every call and returns null for items, walls and terrain. For many lookups
// in a row, p_BranchesByBody builds a map once.
c_Branch* c_DishEngine::p_BranchOfBody(const b2Body* body) const {
    if (!body) return nullptr;
    for (const Ref<c_Creature>& c : m_creatures)
        for (const Ref<c_Branch>& b : c->m_branches)
            if (b->m_body == body) return b.get();
    return nullptr;
}

// A snapshot of plain pointers: use it before any part or body is destroyed, and do not keep it
// across updates.
std::unordered_map<const b2Body*, c_Branch*> c_DishEngine::p_BranchesByBody() const {
    std::unordered_map<const b2Body*, c_Branch*> out;
    for (const Ref<c_Creature>& c : m_creatures)
        for (const Ref<c_Branch>& b : c->m_branches)
            if (b->m_body) out[b->m_body] = b.get();
    return out;
}

// ---------------------------------------------------------------- time

void c_DishEngine::p_SetTimeMod(float m) {
    // When the clock does not take the new value, the particle speed is left alone too.
    if (!m_clock->p_SetTimeMod(m)) return;
    if (Ref<c_ZelParticleManager> manager = m_particleManager) manager->m_speed = m_clock->m_timeModifier;
}

void c_DishEngine::p_StepTimeForward() {
    // Gives the clock a running speed and marks the single step; nothing moves until the next
    // p_UpdateSimulation.
    p_SetTimeMod(1.0f);
    m_clock->m_stepOnce = true;
}

float c_DishEngine::p_modifiedTimeCheck() const {
    // Without a frame clock the result is 0. A delta of 16 at half speed gives 8, and at speed 0
    // it gives 0.
    const float delta = c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_delta : 0.0f;
    return delta * m_clock->m_timeModifier;
}

// ---------------------------------------------------------------- particles

void c_DishEngine::p_EmitParticles(const std::string& name, const c_Vector2& position, float strength, b2Body* body) {
    // Unknown names are ignored without a log line, which also covers effects whose drawing was
    // missing.
    auto it = m_emitters.find(bb_text_ToLower(name));
    if (it == m_emitters.end() || !it->second) return;
    c_ZelParticleEmitter& e = *it->second;
    if (body) {
        m_AddBodyVelocityToEmitter(e, body, 1.0f);
    } else {
        // Emitters are shared between bursts, so without this reset a burst with no body would
        // drift with the velocity of the previous one.
        e.m_velocity->p_Set11(0.0f, 0.0f);
    }
    e.m_position->p_Set11(position.p_x(), position.p_y());
    e.p_SetupVariation(strength);
    // The burst comes last, because it takes the velocity, position and variation set just above.
    e.p_SpawnBurst();
}

void c_DishEngine::m_AddBodyVelocityToEmitter(c_ZelParticleEmitter& emitter, const b2Body* body, float factor) {
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    // Replaces the emitter's velocity rather than adding to it, at a hundredth of the body's: 300
    // becomes 3 with a factor of 1.
    emitter.m_velocity->p_Set11(v.x * factor * 0.01f, v.y * factor * 0.01f);
}

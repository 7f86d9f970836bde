/*
 * Turns a path of points into convex sensor shapes and pushes whatever touches them.
 * p_CalculatePolygons checks the whole path, copies its points and builds one section for each
 * consecutive pair; p_MakeBodiesAndEmitters then gives the sections bodies, listeners and sounds,
 * and the points their emitters. On each p_Update13 the sections read their listeners' contacts
 * and push the bodies found there. Neighbouring sections share one point object. m_bodiesMade and
 * m_dead keep these stages in order, and p_Die2 ends them.
 */
#include "creature/watercurrent.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/ambientsound.h"
#include "creature/branch.h"
#include "creature/contacts.h"
#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "scene2d/particleemitter.h"
#include "scene2d/polygon.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"

namespace {

constexpr const char* kFlowImage = "gfx/effects/speedworm.png";
// Emitter set-up of the flow: lives until killed, a burst every 250 ms,
// streaks moving 4 units per step.
constexpr int32_t kFlowLife = -1;
constexpr int32_t kFlowInterval = 250;
constexpr float kFlowSpeed = 4.0f;
// Streak life from the distance to the next point: a quarter of it at 30
// updates per second.
constexpr float kFlowLifePerPixel = 0.25f * 30.0f;

bool finite(const c_Vector2& v) { return std::isfinite(v.p_x()) && std::isfinite(v.p_y()); }

// Why the section from a to b cannot be built, or "" when it can.
std::string degenerateReason(const c_WaterCurrentPoint& a, const c_WaterCurrentPoint& b) {
    // Finiteness is tested first because an infinite width would pass the test for being above 0.
    if (!finite(*a.m_position) || !finite(*b.m_position) || !std::isfinite(a.m_width) || !std::isfinite(b.m_width))
        return "a number is not finite";
    const float dx = b.m_position->p_x() - a.m_position->p_x();
    const float dy = b.m_position->p_y() - a.m_position->p_y();
    if (!(std::sqrt(dx * dx + dy * dy) >= c_WaterCurrent::m_MIN_LENGTH)) return "it is shorter than one pixel";
    if (!(a.m_width > 0.0f) || !(b.m_width > 0.0f)) return "a width is 0 or less";
    return "";
}

}  // namespace

// ---------------------------------------------------------------- points

Ref<c_WaterCurrentPoint> c_WaterCurrentPoint::m_new(const c_Vector2& position, float width) {
    auto p = bb_New<c_WaterCurrentPoint>();
    p->m_position = c_Vector2::m_new2(position.p_x(), position.p_y());
    p->m_width = width;
    return p;
}

void c_WaterCurrentPoint::p_CreateEmitter(const Ref<c_ZelParticleManager>& manager, const c_Vector2& next,
                                          const Ref<c_DrawLayer>& layer) {
    // The old emitter is killed before its pointer is overwritten; otherwise it would go on
    // streaming beside the new one.
    p_DestroyEmitter();
    const Ref<c_GraphicSprite> sprite = c_GraphicSprite::m_new(kFlowImage, nullptr);
    Ref<c_EmitterSpeedworm> emitter = c_EmitterSpeedworm::m_new2();
    emitter->p_Init14(sprite, layer, kFlowLife, kFlowInterval);
    const float dx = next.p_x() - m_position->p_x(), dy = next.p_y() - m_position->p_y();
    const float degrees = std::atan2(dy, dx) / bb_angles_D2R;
    // The streak life grows with the gap to the next point: 100 px gives 100 * 7.5 = 750.
    emitter->p_SetupVariationForCurrent(m_width, degrees, kFlowSpeed, std::sqrt(dx * dx + dy * dy) * kFlowLifePerPixel);
    emitter->m_position->p_Set11(m_position->p_x(), m_position->p_y());
    if (manager) emitter->p_SetManager(manager);
    m_emitter = emitter;
}

void c_WaterCurrentPoint::p_DestroyEmitter() {
    if (m_emitter) m_emitter->p_Kill();
}

// ---------------------------------------------------------------- sections

Ref<c_WaterCurrentSection> c_WaterCurrentSection::m_new(const Ref<c_WaterCurrentPoint>& a,
                                                        const Ref<c_WaterCurrentPoint>& b) {
    auto s = bb_New<c_WaterCurrentSection>();
    s->m_pointA = a;
    s->m_pointB = b;
    return s;
}

void c_WaterCurrentSection::p_SetForce(float strength, float degrees) {
    const float r = degrees * bb_angles_D2R;
    // A strength of 400 at 0 degrees gives (400, 0), and at 90 degrees (0, 400) but for rounding.
    m_force.Set(strength * std::cos(r), strength * std::sin(r));
}

bool c_WaterCurrentSection::p_MakePolygon(const t_Vector2List& vertices) {
    const std::vector<Ref<c_Polygon>> pieces = c_Polygon::m_CreateFromVertices(vertices, {1.0f, 1.0f, 1.0f}, 1.0f);
    // Nothing is stored until the first piece has at least three corners, so a failure leaves the
    // polygon and outline as they were.
    if (pieces.empty() || !pieces.front() || pieces.front()->m_vertices.size() < 3) return false;
    m_polygon = pieces.front();
    m_outline = m_polygon->p_GenerateFloatArray();
    return true;
}

void c_WaterCurrentSection::p_MakeBody2(c_DishEngine* dish) {
    if (!dish || !dish->m_physics || !dish->m_physics->m_world || !m_polygon) return;
    const size_t n = m_polygon->m_vertices.size();
    // Box2D polygons have a fixed limit on corners. A hull of the six hexagon corners stays within
    // it; any other count leaves the section without a body, and p_Update then skips it.
    if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) return;
    std::vector<b2Vec2> points;
    float sx = 0.0f, sy = 0.0f;
    for (const Ref<c_Vector2>& v : m_polygon->m_vertices) {
        points.emplace_back(v->p_x(), v->p_y());
        sx += v->p_x();
        sy += v->p_y();
    }
    b2PolygonShape shape;
    // The corners are world coordinates. They can serve as the fixture's local points only because
    // the body sits unrotated at the origin.
    shape.Set(points.data(), static_cast<int32>(points.size()));
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &shape;
    fixtureDef.friction = 0.2f;
    fixtureDef.restitution = 0.0f;
    fixtureDef.density = 0.0f;
    // A sensor reports contacts but does not block, so bodies can swim through the current.
    fixtureDef.isSensor = true;
    // The fixture starts in category bit 0, "main", and accepts every category. The two calls
    // below then take terrain out of the mask and add the currents category.
    fixtureDef.filter.categoryBits = 1;
    fixtureDef.filter.maskBits = 0xFFFF;
    c_PhysicsEngine::p_CollisionMaskRemove(fixtureDef.filter, "terrain");
    c_PhysicsEngine::p_CollisionCategoryAdd(fixtureDef.filter, "currents");
    const b2BodyDef bodyDef;  // static, at the origin
    m_dish = dish;
    m_engine = dish->m_physics;
    m_body = dish->m_physics->m_world->CreateBody(&bodyDef);
    b2Fixture* fixture = m_body->CreateFixture(&fixtureDef);
    // The listener is tied to this fixture, so it can only be made once the fixture exists.
    m_listener = c_ContactListener::m_new(dish->m_physics.get(), fixture);
    // The sound sits at the mean of the outline's corners.
    m_soundPosition = c_Vector2::m_new2(sx / float(n), sy / float(n));
    if (Ref<c_Sound> sound = c_Asset::m_sfx(m_SOUND))
        m_sound = dish->m_sounds->p_AddNew(sound, m_soundPosition, m_SOUND_RANGE);
}

void c_WaterCurrentSection::p_Update() {
    if (!m_body || !m_listener || m_listener->m_dead) return;
    b2Fixture* own = m_listener->m_fixture;
    if (!own) return;
    // Each body once, in order of first contact.
    std::vector<b2Body*> bodies;
    for (const c_Contact& c : m_listener->m_current) {
        b2Fixture* other = c.p_Other(own);
        if (!other) continue;
        // A body with several fixtures in the sensor has a contact for each. Without the search it
        // would be pushed once per fixture.
        b2Body* body = other->GetBody();
        if (body && body != m_body && std::find(bodies.begin(), bodies.end(), body) == bodies.end())
            bodies.push_back(body);
    }
    for (b2Body* body : bodies) p_AddForceToBody(body);
}

float c_WaterCurrentSection::p_ShareAt(float distance) const {
    // Only the width at point A counts, so the push falls off at the same rate along the whole
    // section even where point B is wider or narrower.
    const float width = m_pointA ? m_pointA->m_width : 0.0f;
    // A width of 0 would divide by zero below, and a distance that is not finite has no meaningful
    // share; both get the edge share.
    if (!(width > 0.0f) || !std::isfinite(distance)) return m_EDGE_SHARE;
    // With a width of 24, a distance of 0 gives 1, 6 gives 0.75 and 12 gives 0.5. From 20.4
    // outward the floor of 0.15 takes over.
    return std::max(m_EDGE_SHARE, 1.0f - std::min(1.0f, distance / width));
}

void c_WaterCurrentSection::p_AddForceToBody(b2Body* body) {
    if (!body || !m_pointA || !m_pointB) return;
    const b2Vec2 at = body->GetPosition();
    const float d = std::fabs(
        bb_maths_DistanceFromPointToLine(c_Vector2(at.x, at.y), *m_pointA->m_position, *m_pointB->m_position, false));
    const float share = p_ShareAt(d);
    const b2Vec2 f(m_force.x * share, m_force.y * share);
    c_Branch* part = m_dish ? m_dish->p_BranchOfBody(body) : nullptr;
    if (part) {
        // Tells whether this part already has a flow waiting, perhaps from another section; it
        // must be read before the subtraction changes the flow.
        const bool wasZero = part->m_waterFlow.x == 0.0f && part->m_waterFlow.y == 0.0f;
        // The flow is stored with the opposite sign to the push. A first push is kept whole, while
        // a later one is averaged with what is there: a flow of (-400, 0) met by a push of (0,
        // 400) becomes (-200, -200). Overlapping sections therefore do not add up to a stronger
        // stream, and the latest one counts for half.
        part->m_waterFlow -= f;
        if (!wasZero) part->m_waterFlow *= 0.5f;
        return;
    }
    // A body that is no creature part has no water flow to fill, so the force goes straight to its
    // centre of mass.
    if (m_dish && m_dish->m_physics) {
        m_dish->m_physics->p_ApplyForce(body, f, nullptr);
    } else {
        body->ApplyForceToCenter(f, true);
    }
}

void c_WaterCurrentSection::p_DestroyBody2() {
    // The listener goes first, while the fixture it was made on still exists.
    if (m_listener) m_listener->p_Destroy();
    m_listener = nullptr;
    // A world that went first took the body with it.
    if (Ref<c_PhysicsEngine> engine = m_engine.lock())
        if (m_body && m_body->GetFixtureList()) engine->p_DestroyBody(m_body);
    // With the handles cleared, p_Update returns at once and a second call finds nothing to
    // destroy.
    m_body = nullptr;
    m_engine.reset();
    m_dish = nullptr;
    // The sound goes with its section: the controller drops it next update.
    if (m_sound) m_sound->m_dead = true;
    m_sound = nullptr;
}

// ---------------------------------------------------------------- currents

Ref<c_WaterCurrent> c_WaterCurrent::m_Create(const std::vector<Ref<c_WaterCurrentPoint>>& points) {
    auto c = bb_New<c_WaterCurrent>();
    // The id is set before the polygons are made, because the error lines name the current by it.
    c->m_id = bb_functions_Rand(10000, 99999);
    c->p_CalculatePolygons(points);
    return c;
}

void c_WaterCurrent::p_CalculatePolygons(const std::vector<Ref<c_WaterCurrentPoint>>& points) {
    // Rebuilding clears m_sections, and with them the only pointers kept here to the bodies, which
    // would stay in the world with nobody to destroy them.
    if (bb_printlog_PrintError(m_bodiesMade, "Should not re-calculate polygons after creating b2bodies!")) return;
    // Too few points or a null point returns with the earlier outlines untouched, whereas a
    // degenerate path clears them.
    if (points.size() < 2) return;
    for (const Ref<c_WaterCurrentPoint>& p : points)
        if (!p) return;
    // Every section is checked before any is built. Section numbers in the log count from 1, so
    // section 1 joins the first two points.
    for (size_t i = 1; i < points.size(); ++i) {
        const std::string why = degenerateReason(*points[i - 1], *points[i]);
        if (!why.empty()) {
            bb_printlog_PrintLog("ERROR: water current " + bb_text_FromInt(m_id) + " skipped: section " +
                                 bb_text_FromInt(static_cast<int64_t>(i)) + " is degenerate (" + why + ")");
            m_points.clear();
            m_sections.clear();
            return;
        }
    }
    m_points.clear();
    m_sections.clear();
    for (const Ref<c_WaterCurrentPoint>& p : points)
        m_points.push_back(c_WaterCurrentPoint::m_new(*p->m_position, p->m_width));
    for (size_t i = 1; i < m_points.size(); ++i) {
        const Ref<c_WaterCurrentPoint>& a = m_points[i - 1];
        const Ref<c_WaterCurrentPoint>& b = m_points[i];
        Ref<c_WaterCurrentSection> section = c_WaterCurrentSection::m_new(a, b);
        // The direction from a to b in degrees; both the force and the corners are turned by it.
        const float e =
            std::atan2(b->m_position->p_y() - a->m_position->p_y(), b->m_position->p_x() - a->m_position->p_x()) /
            bb_angles_D2R;
        section->p_SetForce(m_strength, e);
        // A corner lies one width from its point, at an angle relative to the section's direction.
        // For a at (0, 0) and b at (100, 0), both 24 wide, the corners are (0, -24), (-24, 0), (0,
        // 24), (100, 24), (124, 0) and (100, -24). The tips reach past the points, so neighbouring
        // sections overlap where they meet.
        auto corner = [e](const c_WaterCurrentPoint& p, float offset) {
            const float r = (e + offset) * bb_angles_D2R;
            return c_Vector2::m_new2(p.m_position->p_x() + p.m_width * std::cos(r),
                                     p.m_position->p_y() + p.m_width * std::sin(r));
        };
        const t_Vector2List hexagon = {corner(*a, -90.0f), corner(*a, 180.0f), corner(*a, 90.0f),
                                       corner(*b, 90.0f),  corner(*b, 0.0f),   corner(*b, -90.0f)};
        // An end wider than the section is long bends the hexagon in at the
        // other end; its hull is the one convex shape over all of it.
        if (!section->p_MakePolygon(c_QuickHull::m_Find2(hexagon))) {
            bb_printlog_PrintLog("ERROR: water current " + bb_text_FromInt(m_id) + " skipped: section " +
                                 bb_text_FromInt(static_cast<int64_t>(i)) + " makes no outline");
            // One failed section also discards those already built, so a path never ends up with a
            // gap.
            m_points.clear();
            m_sections.clear();
            return;
        }
        m_sections.push_back(section);
    }
}

void c_WaterCurrent::p_MakeBodiesAndEmitters(c_DishEngine* dish) {
    if (m_dead || m_bodiesMade || !dish) return;
    for (const Ref<c_WaterCurrentSection>& s : m_sections) s->p_MakeBody2(dish);
    Ref<c_ZelCanvas> canvas = dish->m_canvas;
    const Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer("main") : nullptr;
    // Without a "main" layer the current still pushes but shows no particles. The last point has
    // no next one to stream to and gets no emitter; writing the bound as i + 1 also keeps an empty
    // list from wrapping below zero.
    if (layer)
        for (size_t i = 0; i + 1 < m_points.size(); ++i)
            m_points[i]->p_CreateEmitter(dish->m_particleManager, *m_points[i + 1]->m_position, layer);
    m_bodiesMade = true;
}

void c_WaterCurrent::p_Update13() {
    if (m_dead) return;
    for (const Ref<c_WaterCurrentSection>& s : m_sections) s->p_Update();
}

void c_WaterCurrent::p_Die2() {
    // Bodies must be destroyed before the list is cleared, since dropping a section does not
    // remove its body from the world.
    for (const Ref<c_WaterCurrentSection>& s : m_sections) s->p_DestroyBody2();
    m_sections.clear();
    for (const Ref<c_WaterCurrentPoint>& p : m_points) p->p_DestroyEmitter();
    m_points.clear();
    // From here on p_Update13 and p_MakeBodiesAndEmitters do nothing, so a dead current cannot be
    // given bodies again.
    m_dead = true;
}

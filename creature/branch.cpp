/*
 * Builds the parts of a creature as Box2D bodies, links them into a tree of parents and children,
 * and poses, colours, draws and destroys them. A part is made by setting its shape, filter and
 * colour, then p_MakeBody (body, fixtures, sprites, hull), then p_OnCreate, each step reading what
 * the one before left. p_SetParent2 records how a part lies relative to its parent at that moment,
 * and bb_branches_SetPostionAndAngleOfBranchList later rebuilds the whole pose from those records.
 * Drag depends on the tree as well: hull edges covered by a parent or child are marked to be
 * skipped. Destroying a part drops its body but not its links, so code that walks the tree tests
 * m_body.
 */
#include "creature/branch.h"

#include <algorithm>
#include <cmath>

#include "core/fatal.h"
#include "core/printlog.h"
#include "core/random.h"
#include "creature/creature.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/sprite.h"
#include "scene2d/zellight.h"

namespace {

// Draws with a colour that is exactly white replaced by the base colour,
// shifted in hue by the depth in the tree less the slow timer's progress;
// the colour is white again afterwards.
template <class Draw>
void drawHuedIfWhite(c_ZelColor* c, float r, float g, float b, int32_t depth, Draw draw) {
    // Only an exact 1, 1, 1 counts as white, so a nearly white painted colour is drawn as it is. A
    // null colour is not touched, but draw still runs.
    const bool white = c && c->p_r() == 1.0f && c->p_g() == 1.0f && c->p_b() == 1.0f;
    if (white) {
        c->p_r2(r);
        c->p_g2(g);
        c->p_b2(b);
        const float slow = c_Rotator::m_slowTimer ? c_Rotator::m_slowTimer->p_tween() : 0.0f;
        // At depth 3 with the slow timer at 0.1 the shift is 0.15 - 0.1 = 0.05; without a timer it
        // is the full 0.15.
        c->p_ShiftHSL(static_cast<float>(depth) * 0.05f - slow, 0.0f, 0.0f);
    }
    draw();
    if (white) {
        c->p_r2(1.0f);
        c->p_g2(1.0f);
        c->p_b2(1.0f);
    }
}
constexpr float k_PI = 3.14159265358979f;
constexpr float k_RAD_TO_DEG = 180.0f / k_PI;
constexpr float k_DEG_TO_RAD = k_PI / 180.0f;

// The physics library quietly swaps a degenerate outline for a box; refuse
// such outlines here instead (too few corners, or no area to speak of).
bool setPolygon(b2PolygonShape& shape, const b2Vec2* pts, int32_t n) {
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    float twice = 0.0f;
    for (int32_t i = 0; i < n; ++i) twice += b2Cross(pts[i], pts[(i + 1) % n]);
    // The sum is negative for corners listed clockwise, hence the absolute value. Written as a
    // negated "greater than", the test also refuses a NaN area.
    if (!(std::fabs(twice) * 0.5f > 4.0f * b2_linearSlop * b2_linearSlop)) return false;
    shape.Set(pts, n);
    // Set builds the convex hull of the points, so the shape can end up with fewer corners than it
    // was given.
    return shape.m_count >= 3;
}

bool contains(const std::vector<c_Branch*>& list, const c_Branch* b) {
    return std::find(list.begin(), list.end(), b) != list.end();
}

// The first branch without a parent or whose parent is outside the list.
c_Branch* findRoot(const std::vector<c_Branch*>& branches) {
    // For a list holding one limb this finds the limb's base, whose parent lies outside the list.
    // Null when the list is empty or every branch has its parent in it.
    for (c_Branch* b : branches)
        if (b && (!b->m_parent || !contains(branches, b->m_parent))) return b;
    return nullptr;
}
}  // namespace

// Brings an angle into 0 up to but not including 360: 725 gives 5 and -30 gives 330. A non-finite
// angle gives 0.
float bb_branches_Wrap360(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative remainder such as -0.000001 rounds to exactly 360 when 360 is added, which
    // would break the upper bound.
    if (d >= 360.0f) d = 0.0f;
    return d;
}

c_Branch::~c_Branch() = default;

Ref<c_Branch> c_Branch::m_new() {
    auto b = bb_New<c_BranchPoly>();
    b->m_shape = k_SHAPE_POLYGON;
    return b;
}

// Runs last in creation, since the area is computed from the polygons or the radius. A tag that is
// already set is kept.
void c_Branch::p_OnCreate() {
    m_health = m_maxHealth;
    if (m_tag == 0) m_tag = static_cast<int32_t>(std::floor(bb_random_Rnd() * 9999.0f));
    m_area = p_ComputeArea();
}

void c_Branch::p_ResetPhysicalProperties() {
    if (!m_body) return;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetDensity(m_density);
        f->SetFriction(m_friction);
        f->SetRestitution(m_restitution);
    }
    // Box2D does not recompute a body's mass when a fixture's density changes, so without this
    // call the new density would have no effect on its motion.
    m_body->ResetMassData();
}

// Moves this part under another parent, or under none. The current pose of both bodies becomes the
// recorded one, so they must already lie where they belong relative to each other.
void c_Branch::p_SetParent2(c_Branch* parent, bool updateHull) {
    if (parent == this) {
        bb_printlog_PrintLog("ERROR: a body part cannot be its own parent");
        return;
    }
    if (m_creature) {
        // Every branch of the creature is asked, not only m_parent, so no child list anywhere in
        // it still names this part.
        for (const Ref<c_Branch>& b : m_creature->m_branches) b->p_RemoveChild(this);
    } else if (m_parent) {
        m_parent->p_RemoveChild(this);
    }
    m_parent = parent;
    // Needs the new m_parent already set, because the offset and angles are measured against it.
    p_BakePosition();
    if (parent) parent->p_AddChild5(this, updateHull);
    if (updateHull && m_hullShape) p_UpdateHullEdgesToSkip();
}

// Only the list changes here; the child's own m_parent is set by p_SetParent2, which is the way to
// link two parts. A null child or one already listed is ignored.
void c_Branch::p_AddChild5(c_Branch* child, bool updateHull) {
    if (!child || contains(m_children, child)) return;
    m_children.push_back(child);
    // A part without a drag hull (a creature file that keeps none) takes
    // drag on every piece: it has no hull edges for a neighbour to cover.
    if (updateHull && m_hullShape) p_UpdateHullEdgesToSkip();
}

void c_Branch::p_RemoveChild(c_Branch* child) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

// Records the offset in world axes, not in the parent's frame, together with the parent's angle at
// that moment. A parent at (10, 5) turned 30 degrees and a child at (12, 5) give the offset (2, 0)
// and the bake angle 30; placing later turns the offset by however far the parent has moved on
// from 30.
void c_Branch::p_BakePosition() {
    if (!m_body) return;
    if (m_parent && m_parent->m_body) {
        m_parentAngleAtBake = m_parent->p_GetAngle();
        const b2Vec2 d = m_body->GetPosition() - m_parent->m_body->GetPosition();
        m_offsetToParent = c_Vector2::m_new2(d.x, d.y);
        m_bakedAngle = p_GetAngle();
    } else {
        // A null offset counts as zero when the pose is rebuilt.
        m_offsetToParent = nullptr;
        m_bakedAngle = 0.0f;
    }
}

// Grows the result by one generation per round: a candidate joins when its parent is already in
// the result. The rounds end when one adds nothing, so the order is this part, its children, their
// children and so on.
std::vector<c_Branch*> c_Branch::p_GetAllChildren(const std::vector<c_Branch*>& candidates, bool includeSelf,
                                                  bool stopAtLimbBases) {
    std::vector<c_Branch*> result{this};
    std::vector<c_Branch*> frontier{this};
    while (!frontier.empty()) {
        std::vector<c_Branch*> next;
        for (c_Branch* c : candidates) {
            if (!c || !c->m_parent || contains(result, c) || contains(next, c)) continue;
            // Leaving out a limb base leaves out everything below it too, since its children never
            // find their parent in the result.
            if (stopAtLimbBases && c->m_isLimbBase) continue;
            // Checked against result and not next, so a grandchild waits for the following round
            // and the generations stay in order.
            if (contains(result, c->m_parent)) next.push_back(c);
        }
        result.insert(result.end(), next.begin(), next.end());
        frontier = std::move(next);
    }
    // This part was put in first as the seed, so it is the first element that goes.
    if (!includeSelf) result.erase(result.begin());
    return result;
}

c_Branch* c_Branch::p_GetLimbBaseBranch() {
    c_Branch* b = this;
    // A broken tree (a parent cycle) must not hang the game: stop after as
    // many steps as a chain could have.
    for (int32_t guard = 0; guard < 100000; ++guard) {
        if (b->m_isLimbBase || !b->m_parent) return b;
        b = b->m_parent;
    }
    return b;
}

// A limb is its base and all that hangs from it, up to the next limb bases. The base itself is
// included despite its flag because it seeds the search.
std::vector<c_Branch*> c_Branch::p_GetLimbBranchList(const std::vector<c_Branch*>& candidates) {
    return p_GetLimbBaseBranch()->p_GetAllChildren(candidates, true, true);
}

// Gives each branch its generation as priority: the root 0, its children 1, their children 2.
// Branches that no chain of listed parents joins to the root are left out of the result.
std::vector<c_Branch*> c_Branch::m_SortBranchList(const std::vector<c_Branch*>& branches) {
    c_Branch* root = findRoot(branches);
    if (!root) hostError("Could not find origin treepart!");
    c_PriorityListOf<c_Branch*> list;
    std::vector<c_Branch*> generation{root};
    std::vector<c_Branch*> seen{root};
    int32_t g = 0;
    while (!generation.empty()) {
        for (c_Branch* b : generation) list.p_AddAt(b, g);
        std::vector<c_Branch*> next;
        // Checking seen keeps each branch to one entry and lets the loop end even if parents form
        // a cycle.
        for (c_Branch* b : branches)
            if (b && b->m_parent && contains(generation, b->m_parent) && !contains(seen, b)) next.push_back(b);
        seen.insert(seen.end(), next.begin(), next.end());
        generation = std::move(next);
        ++g;
    }
    return list.p_FlattenToStack();
}

Ref<c_Vector2> c_Branch::p_GetSize() const { return c_Vector2::m_new2(0.0f, 0.0f); }

// The point is in world coordinates, as Box2D's TestPoint takes it.
bool c_Branch::p_PositionIsWithin(const b2Vec2& point, bool) const {
    // Comes before the body test, since a destroyed part has no body by design and must not be
    // logged as an error.
    if (m_destroyed) return false;
    if (!m_body) {
        bb_printlog_PrintLog("ERROR: NULL BODY");
        return false;
    }
    if (!m_body->GetFixtureList()) {
        bb_printlog_PrintLog("ERROR :NULL FIXTURE");
        return false;
    }
    for (const b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint(point)) return true;
    return false;
}

// Gives a new vector each time; changing it does not move the body.
Ref<c_Vector2> c_Branch::p_GetPosition() const {
    if (!m_body) return c_Vector2::m_new2(0.0f, 0.0f);
    const b2Vec2 p = m_body->GetPosition();
    return c_Vector2::m_new2(p.x, p.y);
}

float c_Branch::p_GetAngle() const { return m_body ? bb_branches_Wrap360(m_body->GetAngle() * k_RAD_TO_DEG) : 0.0f; }

// A part whose pieces were all refused has a body without fixtures and so counts as not alive.
bool c_Branch::p_IsAlive() const { return m_health > 0 && m_body && m_body->GetFixtureList() && !m_destroyed; }

void c_Branch::p_SkipDragEdge(int32_t n) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so edges beyond
    // the mask are ignored.
    if (n >= 0 && n <= 31) m_dragEdgeSkipMask |= (1u << n);
}

// Box2D does not allow SetTransform during a world step, so this and p_SetAngle have to be called
// outside one.
void c_Branch::p_SetPosition3(const b2Vec2& position) {
    if (!m_body) return;
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        bb_printlog_PrintLog("ERROR: body part moved to a non-finite position ignored");
        return;
    }
    m_body->SetTransform(position, m_body->GetAngle());
}

void c_Branch::p_SetAngle(float degrees) {
    if (!m_body) return;
    if (!std::isfinite(degrees)) {
        bb_printlog_PrintLog("ERROR: body part turned to a non-finite angle ignored");
        return;
    }
    // -90 degrees becomes -1.571 and, one turn later, 4.712. The remainder is taken first for huge
    // angles because subtracting one turn from a large enough float changes nothing, and the loop
    // would never end.
    float r = degrees * 0.017453292f;
    const float twoPi = 2.0f * k_PI;
    // Into [0, 2π] by whole turns; a huge angle only keeps its remainder.
    if (std::fabs(r) > 1000.0f * twoPi) r = std::fmod(r, twoPi);
    while (r < 0.0f) r += twoPi;
    while (r > twoPi) r -= twoPi;
    m_body->SetTransform(m_body->GetPosition(), r);
}

b2Vec2 c_Branch::p_GetLimbOffset(float degrees) const {
    // Kept as stored limb layouts expect it (not a plain rotation).
    const float a = degrees * k_DEG_TO_RAD;
    // The y term adds ly * c to lx * s but x has no minus sign: the offset (3, 1) at 90 degrees
    // gives (1, 3), where a rotation would give (-1, 3).
    const float s = std::sin(a), c = std::cos(a);
    const float lx = m_limbOffset ? m_limbOffset->p_x() : 0.0f;
    const float ly = m_limbOffset ? m_limbOffset->p_y() : 0.0f;
    return b2Vec2(lx * c + ly * s, lx * s + ly * c);
}

void c_Branch::p_SetFilter(const b2Filter& filter) {
    // Kept even without a body, since p_AddFixture gives it to the fixtures made later.
    m_filter = filter;
    if (!m_body) return;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
}

bool c_Branch::m_ConvexShape(const t_Vector2List& corners, b2PolygonShape& shape) {
    // Checked before the copy because pts has room for b2_maxPolygonVertices corners and no more.
    if (corners.size() < 3 || corners.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    b2Vec2 pts[b2_maxPolygonVertices];
    int32_t n = 0;
    for (const Ref<c_Vector2>& v : corners) {
        // One missing or non-finite corner refuses the whole outline; dropping just that corner
        // would change the shape.
        if (!v || !std::isfinite(v->p_x()) || !std::isfinite(v->p_y())) return false;
        pts[n++] = b2Vec2(v->p_x(), v->p_y());
    }
    return setPolygon(shape, pts, n);
}

void c_Branch::p_SetConvexHullShape() {
    // Cleared first, so a missing or unusable hull leaves null, which the callers take as a part
    // without hull edges.
    m_hullShape.reset();
    if (!m_hull) return;
    auto shape = std::make_unique<b2PolygonShape>();
    if (!m_ConvexShape(m_hull->m_vertices, *shape)) return;
    m_hullShape = std::move(shape);
}

// A second call does nothing. The links to parent and children stay as they are, so neighbours
// must go by m_body being null.
void c_Branch::p_Destroy() {
    if (m_destroyed) return;
    m_bodySprites.clear();
    if (m_body) {
        // Destroying a body ends its contacts, and a contact listener called at that point finds 0
        // here and not a part that is going away.
        m_body->GetUserData().pointer = 0;
        if (m_body->GetFixtureList() && m_world) {
            // Has to happen while the body still exists, as DestroyBody frees it.
            bb_box2dsprites_ForgetBody(m_body);
            m_world->DestroyBody(m_body);
        }
        m_body = nullptr;
    }
    if (m_organ) m_organ->p_Destroy();
    // Its lights go with it: a group of lights (a photophore) lets go of
    // a dead light, so no file names a light that no part carries.
    for (const Ref<c_ZelLight>& light : m_lights)
        if (light) light->p_Die();
    m_destroyed = true;
    m_killed = true;
    m_decomposing = true;
}

// ---------------------------------------------------------------- polygons

Ref<c_BranchPoly> c_BranchPoly::m_Create(b2World* world, const b2Vec2& position, float angleDegrees,
                                         const std::vector<Ref<c_Polygon>>& polygons, const b2Filter* filter,
                                         const c_ZelColor* colour) {
    auto b = bb_New<c_BranchPoly>();
    b->m_shape = k_SHAPE_POLYGON;
    b->m_polygons = polygons;
    // Filter and colour are set before p_MakeBody, which copies them into the fixtures and
    // sprites.
    if (filter) b->m_filter = *filter;
    if (colour && colour->m_rgb) {
        b->m_colorR = colour->m_rgb->p_x();
        b->m_colorG = colour->m_rgb->p_y();
        b->m_colorB = colour->m_rgb->p_z();
        b->m_colorA = colour->m_alpha;
    }
    b->p_MakeBody(world);
    if (b->m_body) {
        const b2Vec2 p = bb_physics_IsFinite(position) ? position : b2Vec2(0.0f, 0.0f);
        b->m_body->SetTransform(p, bb_branches_Wrap360(angleDegrees) * k_DEG_TO_RAD);
    }
    b->m_drag = 1.0f;
    b->p_OnCreate();
    return b;
}

// Makes one fixture per piece. A piece that cannot be used is logged and skipped while the others
// are still built, so one bad piece does not cost the whole part.
void c_BranchPoly::p_MakeBody(b2World* world) {
    if (!p_CreateDynamicBody(world)) return;
    for (const Ref<c_Polygon>& poly : m_polygons) {
        if (!poly) continue;
        const size_t count = poly->m_vertices.size();
        if (count < 3 || count > static_cast<size_t>(b2_maxPolygonVertices)) {
            bb_printlog_PrintLog("ERROR: body part piece with " + std::to_string(count) + " corners skipped");
            continue;
        }
        b2PolygonShape shape;
        if (!m_ConvexShape(poly->m_vertices, shape)) {
            bb_printlog_PrintLog("ERROR: degenerate body part piece skipped");
            continue;
        }
        p_AddFixture(shape);
    }
    p_MakeBodySprites();
    // A hull set beforehand is kept; otherwise the one carried by the first piece serves the whole
    // part.
    if (!m_hull && !m_polygons.empty() && m_polygons.front()) m_hull = m_polygons.front()->m_hull;
    p_SetConvexHullShape();
}

// Adds up the pieces by the shoelace formula. A 2 by 1 rectangle sums to 4 in twice and gives 2.
// The absolute value is taken per piece, so pieces wound in opposite directions do not cancel out.
float c_BranchPoly::p_ComputeArea() {
    float area = 0.0f;
    for (const Ref<c_Polygon>& poly : m_polygons) {
        if (!poly) continue;
        const size_t n = poly->m_vertices.size();
        float twice = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const Ref<c_Vector2>& p = poly->m_vertices[i];
            const Ref<c_Vector2>& q = poly->m_vertices[(i + 1) % n];
            if (!p || !q) continue;
            twice += p->p_x() * q->p_y() - q->p_x() * p->p_y();
        }
        area += std::fabs(twice) * 0.5f;
    }
    return area;
}

// The box around all corners in the part's own coordinates, so turning the body does not change
// it. Without corners it is 0 by 0.
Ref<c_Vector2> c_BranchPoly::p_GetSize() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Ref<c_Polygon>& poly : m_polygons) {
        if (!poly) continue;
        for (const Ref<c_Vector2>& v : poly->m_vertices) {
            if (!v) continue;
            if (!any) {
                x0 = x1 = v->p_x();
                y0 = y1 = v->p_y();
                any = true;
            }
            x0 = std::min(x0, v->p_x());
            x1 = std::max(x1, v->p_x());
            y0 = std::min(y0, v->p_y());
            y1 = std::max(y1, v->p_y());
        }
    }
    return c_Vector2::m_new2(x1 - x0, y1 - y0);
}

// ---------------------------------------------------------------- placing

void bb_branches_SetPostionAndAngleOfBranchList(const std::vector<c_Branch*>& branches, const c_Vector2* position,
                                                float angleDegrees) {
    if (branches.empty()) {
        bb_printlog_PrintLog("ERROR: tried to set pos of empty branchlist!");
        return;
    }
    if (!position) {
        bb_printlog_PrintLog("ERROR: tried to set branchlist to null position!");
        return;
    }
    if (!std::isfinite(position->p_x()) || !std::isfinite(position->p_y()) || !std::isfinite(angleDegrees)) {
        bb_printlog_PrintLog("ERROR: tried to set branchlist to a non-finite place");
        return;
    }
    c_Branch* root = findRoot(branches);
    if (!root || !root->m_body) return;
    // The offset is turned by the limb's own angle plus the requested one, so the root's body
    // lands beside position unless its limb offset is zero.
    const b2Vec2 lo = root->p_GetLimbOffset(root->m_limbAngle + angleDegrees);
    root->p_SetPosition3(b2Vec2(position->p_x() + lo.x, position->p_y() + lo.y));
    // The root is turned before the loop, because its children read its new angle there.
    root->p_SetAngle(angleDegrees);
    const b2Vec2 rootPos = root->m_body->GetPosition();
    for (c_Branch* b : branches) {
        if (!b || b == root || !b->m_body || !b->m_parent || !b->m_parent->m_body) continue;
        float ox = 0.0f, oy = 0.0f;
        int32_t guard = 0;
        // Sums the recorded offsets from this branch up to the root, all in the world axes of the
        // time they were baked.
        for (c_Branch* a = b; a && a != root && guard < 100000; a = a->m_parent, ++guard) {
            if (a->m_offsetToParent) {
                ox += a->m_offsetToParent->p_x();
                oy += a->m_offsetToParent->p_y();
            }
        }
        // Reads the parent's angle as it is now, so parents have to come before their children in
        // the list.
        const float g = b->m_parent->p_GetAngle();
        // How far the parent has turned since the bake. With offsets (2, 0) and (1, 0) summed to
        // (3, 0), a parent baked at 0 and now at 90 puts the branch at (0, 3) from the root, and a
        // baked angle of 45 becomes 135.
        const float h = std::fmod(g - b->m_parentAngleAtBake, 360.0f);
        const float hr = h * k_DEG_TO_RAD;
        const float c = std::cos(hr), s = std::sin(hr);
        b->p_SetPosition3(b2Vec2(rootPos.x + ox * c - oy * s, rootPos.y + ox * s + oy * c));
        b->p_SetAngle(h + b->m_bakedAngle);
    }
}

// ---------------------------------------------------------------- shape work

bool bb_physicsutilities_DoBodiesOverlap(const b2Body* a, const b2Body* b) {
    // Compares every pair of shapes at the bodies' current transforms, so the answer does not wait
    // for a world step to find contacts.
    if (!a || !b) return false;
    for (const b2Fixture* fa = a->GetFixtureList(); fa; fa = fa->GetNext())
        for (const b2Fixture* fb = b->GetFixtureList(); fb; fb = fb->GetNext())
            for (int32_t ca = 0; ca < fa->GetShape()->GetChildCount(); ++ca)
                for (int32_t cb = 0; cb < fb->GetShape()->GetChildCount(); ++cb)
                    if (b2TestOverlap(fa->GetShape(), ca, fb->GetShape(), cb, a->GetTransform(), b->GetTransform()))
                        return true;
    return false;
}

// Turns without moving; a null body counts as an angle of 0 and gives local back unchanged.
b2Vec2 bb_physicsutilities_RotateLocalPosition(const b2Body* body, const b2Vec2& local) {
    const float a = body ? body->GetAngle() : 0.0f;
    const float c = std::cos(a), s = std::sin(a);
    return b2Vec2(local.x * c - local.y * s, local.x * s + local.y * c);
}

b2Vec2 bb_physicsutilities_GetWorldPosition(const b2Body* body, const b2Vec2& local) {
    const b2Vec2 r = bb_physicsutilities_RotateLocalPosition(body, local);
    return body ? r + body->GetPosition() : r;
}

// A plain rotation, unlike p_GetLimbOffset: (2, 0) at 90 degrees gives (0, 2).
b2Vec2 c_Branch::m_GetOffsetAtAngle(float x, float y, float degrees) {
    const float a = degrees * k_DEG_TO_RAD;
    const float c = std::cos(a), s = std::sin(a);
    return b2Vec2(x * c - y * s, x * s + y * c);
}

// Bit i stands for the edge from hull corner i to the next one and is set when the middle of that
// edge lies inside a neighbour that overlaps this part.
void c_Branch::p_UpdateHullEdgesToSkip() {
    if (!m_hullShape) {
        bb_printlog_PrintLog("ERROR : tried to use convex hull for branch drag, but it was null!");
        return;
    }
    // Starts from nothing, so bits set earlier through p_SkipDragEdge are lost as well.
    m_dragEdgeSkipMask = 0;
    if (!m_body) return;
    std::vector<c_Branch*> neighbours;
    if (m_parent) neighbours.push_back(m_parent);
    neighbours.insert(neighbours.end(), m_children.begin(), m_children.end());
    const int32_t n = m_hullShape->m_count;
    b2Vec2 v[b2_maxPolygonVertices];
    for (int32_t i = 0; i < n; ++i) v[i] = bb_physicsutilities_RotateLocalPosition(m_body, m_hullShape->m_vertices[i]);
    // The mask has 32 bits, one per edge.
    const int32_t m = std::min(n, 32);
    for (c_Branch* nb : neighbours) {
        if (!nb || !nb->m_body || !bb_physicsutilities_DoBodiesOverlap(m_body, nb->m_body)) continue;
        for (int32_t i = 0; i < m; ++i) {
            if (m_dragEdgeSkipMask & (1u << i)) continue;
            // The corners were only turned, so the body's position is added to get the world point
            // TestPoint needs. With four corners, edge 3 joins corner 3 to corner 0 and its bit
            // has the value 8.
            const b2Vec2 mid = 0.5f * (v[i] + v[(i + 1) % m]) + m_body->GetPosition();
            for (const b2Fixture* f = nb->m_body->GetFixtureList(); f; f = f->GetNext())
                if (f->TestPoint(mid)) {
                    m_dragEdgeSkipMask |= (1u << i);
                    break;
                }
        }
    }
}

// Origin and angle let a caller ask about the part as if it lay elsewhere. An angle of 0 stands
// for the body's current angle, and a null origin for its current position. Null comes back when
// the part has no body or no polygon fixture.
Ref<c_Vector2> c_Branch::p_GetClosestEdgePoint(const c_Vector2& point, const c_Vector2* origin,
                                               float angleDegrees) const {
    if (!m_body) return nullptr;
    const b2Vec2 o = origin ? b2Vec2(origin->p_x(), origin->p_y()) : m_body->GetPosition();
    const float a = (angleDegrees == 0.0f ? p_GetAngle() : angleDegrees) * k_DEG_TO_RAD;
    const float c = std::cos(a), s = std::sin(a);
    std::vector<b2Vec2> v;
    for (const b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() != b2Shape::e_polygon) continue;
        const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int32_t i = 0; i < poly->m_count; ++i) {
            const b2Vec2 p = poly->m_vertices[i];
            v.push_back(b2Vec2(p.x * c - p.y * s, p.x * s + p.y * c));
        }
    }
    if (v.empty()) return nullptr;
    Ref<c_Vector2> best;
    float bestD = 0.0f;
    const size_t n = v.size();
    // Running up to n with the remainder closes the ring: with four corners the last step joins
    // corner 3 to corner 0.
    for (size_t i = 1; i <= n; ++i) {
        const b2Vec2 a0 = o + v[i - 1], b0 = o + v[i % n];
        Ref<c_Vector2> q =
            bb_maths_ClosestPointOnSegment(point, *c_Vector2::m_new2(a0.x, a0.y), *c_Vector2::m_new2(b0.x, b0.y));
        if (!q) continue;
        const float dx = q->p_x() - point.p_x(), dy = q->p_y() - point.p_y();
        // Squared distances order the same way as true ones, so no root is needed.
        const float d = dx * dx + dy * dy;
        if (!best || d < bestD) {
            best = q;
            bestD = d;
        }
    }
    return best;
}

// Returns whether the colour changed. Only red, green and blue are compared, and the alpha comes
// along with a new colour.
bool c_Branch::p_SetColor5(const c_ZelColor& colour) {
    if (!colour.m_rgb) return false;
    const float r = colour.m_rgb->p_x(), g = colour.m_rgb->p_y(), b = colour.m_rgb->p_z();
    if (r == m_colorR && g == m_colorG && b == m_colorB) return false;
    m_colorR = r;
    m_colorG = g;
    m_colorB = b;
    m_colorA = colour.m_alpha;
    for (const Ref<c_ZelSprite>& sp : m_bodySprites) sp->m_color->p_Set15(m_colorR, m_colorG, m_colorB, m_colorA);
    return true;
}

void c_Branch::p_AddMuscleMark(const c_Vector2& local) { m_muscleMarks.push_back(c_MuscleMark::m_new(local, m_body)); }

void c_Branch::p_Update() {
    for (const Ref<c_MuscleMark>& mark : m_muscleMarks) mark->p_UpdateWorldPosition();
    for (const Ref<c_ZelLight>& l : m_lights)
        if (l) l->p_Update();
    // After the updates, so a light that dies in its own update is dropped in the same pass.
    m_lights.erase(
        std::remove_if(m_lights.begin(), m_lights.end(), [](const Ref<c_ZelLight>& l) { return !l || l->m_dead; }),
        m_lights.end());
    // Uses the parent's depth as it stands, so when children update before their parents a change
    // works its way down one level per update.
    if (m_parent) m_depth = m_parent->m_depth + 1;
}

void c_Branch::p_DrawLights(const Ref<c_DrawLayer>& layer) {
    if (!layer || !m_body || m_destroyed) return;
    const float scale = m_creature ? m_creature->m_size : 1.0f;
    const b2Vec2 p = m_body->GetPosition();
    const c_Vector2 at(p.x, p.y);
    const float angle = p_GetAngle();
    for (const Ref<c_ZelLight>& l : m_lights) {
        if (!l) continue;
        l->p_CheckInit();
        // A white light cycles through the hues, shifted by its depth in
        // the tree, and is white again afterwards.
        drawHuedIfWhite(l->m_color.get(), 1.0f, 0.0f, 1.0f, m_depth, [&] { l->p_Draw(layer, at, angle, scale); });
    }
}

void c_Branch::p_StartDecomposing() {
    // The timer marks that decomposing has begun. m_decomposing would not do, since p_Destroy sets
    // it too, and restarting would draw a new random time.
    if (m_decomposeTimer) return;
    m_decomposeTimer = c_Timer::m_Create("decompose", 35000);
    m_decomposeTimer->p_Randomize(17500);
    m_decomposing = true;
    if (m_body) {
        m_body->SetLinearDamping(0.01f);
        m_body->SetAngularDamping(0.01f);
    }
}

void c_Branch::p_TakeDamage(int32_t amount) {
    // Health may fall below zero, and nothing is destroyed here: p_IsAlive simply turns false.
    if (m_invulnerable) return;
    m_health -= amount;
}

c_Branch* c_Branch::p_GetRootBranch() {
    c_Branch* b = this;
    // The bound ends the walk if parents form a cycle; the result is then some branch of that
    // cycle.
    for (int32_t guard = 0; b->m_parent && guard < 100000; ++guard) b = b->m_parent;
    return b;
}

// ---------------------------------------------------------------- circles

Ref<c_BranchRound> c_BranchRound::m_Create(b2World* world, const b2Vec2& position, float radius) {
    auto b = bb_New<c_BranchRound>();
    b->m_shape = k_SHAPE_CIRCLE;
    // A radius that is not finite and positive leaves the class's default. It must be settled
    // before p_MakeBody, which copies it into the fixture.
    if (std::isfinite(radius) && radius > 0.0f) b->m_radius = radius;
    b->p_MakeBody(world);
    if (b->m_body && bb_physics_IsFinite(position)) b->m_body->SetTransform(position, 0.0f);
    b->p_OnCreate();
    return b;
}

void c_BranchRound::p_MakeBody(b2World* world) {
    if (!p_CreateDynamicBody(world)) return;
    b2CircleShape circle;
    circle.m_radius = m_radius;
    p_AddFixture(circle);
    p_MakeBodySprites();
}

float c_BranchRound::p_ComputeArea() {
    m_area = k_PI * m_radius * m_radius;
    return m_area;
}

Ref<c_Vector2> c_BranchRound::p_GetSize() const { return c_Vector2::m_new2(2.0f * m_radius, 2.0f * m_radius); }

// Goes from the centre towards the point by the radius: centre (0, 0), radius 2 and point (3, 4)
// give (1.2, 1.6). A point inside the circle is carried out to the rim the same way, and the angle
// plays no part for a circle.
Ref<c_Vector2> c_BranchRound::p_GetClosestEdgePoint(const c_Vector2& point, const c_Vector2* origin, float) const {
    b2Vec2 o(0.0f, 0.0f);
    if (origin) o = b2Vec2(origin->p_x(), origin->p_y());
    else if (m_body) o = m_body->GetPosition();
    const float dx = point.p_x() - o.x, dy = point.p_y() - o.y;
    // The centre itself has no direction to go in, so the leftmost point of the rim is chosen.
    if (dx == 0.0f && dy == 0.0f) return c_Vector2::m_new2(o.x - m_radius, o.y);
    const float a = std::atan2(dy, dx);
    return c_Vector2::m_new2(o.x + m_radius * std::cos(a), o.y + m_radius * std::sin(a));
}

// Returns false without a world, and the callers then stop before adding fixtures to a null body.
bool c_Branch::p_CreateDynamicBody(b2World* world) {
    m_world = world;
    if (!world) return false;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Stored as a c_Branch pointer, so whoever reads it back must cast to c_Branch and not to a
    // derived class.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_body = world->CreateBody(&def);
    return true;
}

// Needs m_body. Box2D copies the shape into the fixture, so callers may pass one from their own
// stack.
void c_Branch::p_AddFixture(const b2Shape& shape) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = m_density;
    fd.friction = m_friction;
    fd.restitution = m_restitution;
    if (m_filter) fd.filter = *m_filter;
    m_body->CreateFixture(&fd);
}

void c_Branch::p_MakeBodySprites() {
    m_bodySprites.clear();
    if (!m_body) return;
    // The sprites are made from the body, so its fixtures must be in place by now.
    m_bodySprites = bb_box2dsprites_MakeSpriteStackFromBody(m_body);
    for (const Ref<c_ZelSprite>& sp : m_bodySprites) sp->m_color->p_Set15(m_colorR, m_colorG, m_colorB, m_colorA);
}

void c_Branch::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (m_destroyed || !layer) return;
    if (!m_invisible)
        for (const Ref<c_ZelSprite>& sp : m_bodySprites) {
            sp->p_Update();
            // Unpainted (white) parts show a hue that steps along the tree
            // and cycles with the slow timer; painted ones keep their colour.
            drawHuedIfWhite(sp->m_color.get(), 0.6f, 0.2f, 0.6f, m_depth, [&] { sp->p_Draw6(layer, true); });
        }
    // The part's organ draws itself (an eye's cone, a touch's glow), even
    // on an invisible part.
    if (m_organ) m_organ->p_Draw4(layer);
}

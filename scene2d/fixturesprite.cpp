/*
 * Binds sprites to Box2D fixtures and joints, copies the physics state into them on each update,
 * and cuts the binding before the physics object goes away. Binding stores a plain pointer in the
 * sprite and enters the sprite in one of three static registries, keyed by the object's address.
 * The link is therefore held on both sides, and both must change together: the destructors and the
 * init methods remove the sprite from the registry, while the forget functions empty the registry
 * entry and null the sprite's pointers. An update without a bound object skips the copying and
 * still runs the base sprite update.
 */
#include "scene2d/fixturesprite.h"
#include "core/angles.h"
#include "core/fatal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "scene2d/b2vectorconverter.h"

namespace {

// Which sprites follow which physics object, so that they can be unbound
// before the object is destroyed.
template <class Sprite>
class Registry {
public:
    // Duplicates are not checked for; the init methods remove the sprite from its old key first,
    // so it is listed once.
    void p_Add(const void* key, Sprite* sprite) {
        if (key) m_map[key].push_back(sprite);
    }
    void p_Remove(const void* key, Sprite* sprite) {
        auto it = m_map.find(key);
        if (it == m_map.end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), sprite), list.end());
        // Dropping empty lists keeps the map from growing with the addresses of objects that no
        // sprite follows any more.
        if (list.empty()) m_map.erase(it);
    }
    // Takes the key's sprites out of the registry and gives them back.
    std::vector<Sprite*> p_Take(const void* key) {
        auto it = m_map.find(key);
        if (it == m_map.end()) return {};
        std::vector<Sprite*> out = std::move(it->second);
        // The key must go along with its list: a later fixture or joint may be allocated at the
        // same address and would otherwise inherit these sprites.
        m_map.erase(it);
        return out;
    }

private:
    // Keys are compared as addresses and not read through. The sprite pointers do not own, so a
    // sprite must leave the registry before it dies.
    std::unordered_map<const void*, std::vector<Sprite*>> m_map;
};

Registry<c_FixturePolySprite>& polyRegistry() {
    static Registry<c_FixturePolySprite> r;
    return r;
}
Registry<c_FixtureCircleSprite>& circleRegistry() {
    static Registry<c_FixtureCircleSprite> r;
    return r;
}
Registry<c_JointSprite>& jointRegistry() {
    static Registry<c_JointSprite> r;
    return r;
}

// The body angle in degrees with its sign reversed: the draw list's rotation
// convention turns it back into the body's own orientation.
float spriteAngle(const b2Transform& xf) { return std::atan2(xf.q.s, xf.q.c) / -bb_angles_D2R; }

// Walks the list from its head, so the result holds only while the list is unchanged. Box2D puts a
// new fixture at the head, which raises the index of each older one by 1.
int32_t indexInBody(const b2Fixture* fixture) {
    if (!fixture) return -1;
    int32_t n = 0;
    for (const b2Fixture* f = fixture->GetBody()->GetFixtureList(); f; f = f->GetNext(), ++n) {
        if (f == fixture) return n;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- polygon

c_FixturePolySprite::~c_FixturePolySprite() {
    // A null m_fixture means that the sprite was not bound or has been forgotten, and in both
    // cases the registry holds no entry for it.
    if (m_fixture) polyRegistry().p_Remove(m_fixture, this);
}

void c_FixturePolySprite::p_InitFixture(b2Fixture* fixture) {
    m_type = m_POLY;
    m_followsFixture = true;
    // This has to come before m_fixture is overwritten, because the old pointer is the key of the
    // old entry.
    if (m_fixture) polyRegistry().p_Remove(m_fixture, this);
    m_fixture = nullptr;
    if (fixture && fixture->GetType() == b2Shape::e_polygon) {
        m_fixture = fixture;
        polyRegistry().p_Add(fixture, this);
    } else {
        hostPrint("Gave incorrect fixture type to fixturepolysprite");
    }
    p_Update();
}

b2PolygonShape* c_FixturePolySprite::p_shape() const {
    if (!m_fixture || m_fixture->GetType() != b2Shape::e_polygon) return nullptr;
    return static_cast<b2PolygonShape*>(m_fixture->GetShape());
}

b2Transform c_FixturePolySprite::p_bodyTransform() const {
    if (!m_fixture) {
        // Box2D's default constructor leaves the transform unset, hence the explicit identity.
        b2Transform identity;
        identity.SetIdentity();
        return identity;
    }
    return m_fixture->GetBody()->GetTransform();
}

int32_t c_FixturePolySprite::p_FixtureIndex() const { return indexInBody(m_fixture); }

void c_FixturePolySprite::p_Update() {
    if (b2PolygonShape* shape = p_shape()) {
        const b2Transform& xf = m_fixture->GetBody()->GetTransform();
        p_SetRotate(spriteAngle(xf));
        p_SetTranslate(xf.p.x, xf.p.y);
        // A polygon's vertices are relative to its body, so motion needs just the rotation and
        // translation above, and the points are copied once. Setting m_rebuildPoints again makes
        // the next update copy them anew.
        if (m_rebuildPoints) {
            p_Init8(bb_b2vectorconverter_b2Vec2s_to_Vector2s(shape->m_vertices, shape->m_count));
            p_UpdateSize();
            m_rebuildPoints = false;
        }
    }
    c_ZelSprite::p_Update();
}

// ---------------------------------------------------------------- circle

c_FixtureCircleSprite::~c_FixtureCircleSprite() {
    if (m_fixture) circleRegistry().p_Remove(m_fixture, this);
}

void c_FixtureCircleSprite::p_InitFixture(b2Fixture* fixture) {
    m_type = m_CIRCLE;
    m_followsFixture = true;
    if (m_fixture) circleRegistry().p_Remove(m_fixture, this);
    m_fixture = nullptr;
    m_circleShape = nullptr;
    m_bodyTransform = nullptr;
    if (fixture && fixture->GetType() == b2Shape::e_circle) {
        m_fixture = fixture;
        m_circleShape = static_cast<b2CircleShape*>(fixture->GetShape());
        // GetTransform returns a reference into the body, so this pointer shows the current
        // transform without being fetched again, but is valid only as long as the body lives.
        m_bodyTransform = &fixture->GetBody()->GetTransform();
        circleRegistry().p_Add(fixture, this);
    } else {
        hostPrint("Gave incorrect fixture type to fixturecirclesprite");
    }
    p_Update();
}

int32_t c_FixtureCircleSprite::p_FixtureIndex() const { return indexInBody(m_fixture); }

void c_FixtureCircleSprite::p_Update() {
    if (m_circleShape && m_bodyTransform) {
        p_SetRotate(spriteAngle(*m_bodyTransform));
        p_SetTranslate(m_bodyTransform->p.x, m_bodyTransform->p.y);
        // Copied on each update, so a radius changed on the shape shows up at the next one.
        m_radius = m_circleShape->m_radius;
    }
    c_ZelSprite::p_Update();
}

// ---------------------------------------------------------------- joint

c_JointSprite::~c_JointSprite() {
    if (m_joint) jointRegistry().p_Remove(m_joint, this);
}

// A null joint is allowed and simply unbinds the sprite, which keeps its last end points.
void c_JointSprite::p_InitJoint(b2Joint* joint) {
    m_type = m_LINE;
    if (m_joint) jointRegistry().p_Remove(m_joint, this);
    m_joint = joint;
    if (joint) jointRegistry().p_Add(joint, this);
    p_Update();
}

void c_JointSprite::p_Update() {
    if (m_joint) {
        // Box2D gives joint anchors in world coordinates, so the end points need no rotation or
        // translation from a body.
        const b2Vec2 a = m_joint->GetAnchorA(), b = m_joint->GetAnchorB();
        m_pointA->p_Set11(a.x, a.y);
        m_pointB->p_Set11(b.x, b.y);
    }
    c_ZelSprite::p_Update();
}

// ---------------------------------------------------------------- builder and unbinding

std::vector<Ref<c_ZelSprite>> bb_box2dsprites_MakeSpriteStackFromBody(b2Body* body) {
    std::vector<Ref<c_ZelSprite>> out;
    if (!body) return out;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() == b2Shape::e_circle) {
            auto sprite = c_FixtureCircleSprite::m_new();
            sprite->p_InitFixture(f);
            out.push_back(sprite);
        } else if (f->GetType() == b2Shape::e_polygon) {
            auto sprite = c_FixturePolySprite::m_new();
            sprite->p_InitFixture(f);
            out.push_back(sprite);
        } else {
            // The null keeps the positions in step: entry i belongs to the fixture that
            // bb_box2dsprites_FixtureAt(body, i) returns, as long as the list does not change.
            out.push_back(nullptr);
        }
    }
    return out;
}

b2Fixture* bb_box2dsprites_FixtureAt(b2Body* body, int32_t n) {
    if (!body || n < 0) return nullptr;
    b2Fixture* f = body->GetFixtureList();
    // The walk stops at the end of the list, so with three fixtures n = 2 gives the last one and n
    // = 3 gives null.
    for (int32_t i = 0; f && i < n; ++i) f = f->GetNext();
    return f;
}

void bb_box2dsprites_ForgetFixture(const b2Fixture* fixture) {
    for (c_FixturePolySprite* s : polyRegistry().p_Take(fixture)) s->m_fixture = nullptr;
    for (c_FixtureCircleSprite* s : circleRegistry().p_Take(fixture)) {
        // All three pointers must go: p_Update tests the shape and the transform, not m_fixture,
        // and would otherwise read them after the fixture is destroyed.
        s->m_fixture = nullptr;
        s->m_circleShape = nullptr;
        s->m_bodyTransform = nullptr;
    }
}

void bb_box2dsprites_ForgetJoint(const b2Joint* joint) {
    for (c_JointSprite* s : jointRegistry().p_Take(joint)) s->m_joint = nullptr;
}

// Call it while the body still exists, since it walks the body's own fixture and joint lists. A
// joint to another body is in this list too, so its sprites are unbound as well.
void bb_box2dsprites_ForgetBody(b2Body* body) {
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) bb_box2dsprites_ForgetFixture(f);
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) bb_box2dsprites_ForgetJoint(e->joint);
}

void bb_box2dsprites_ForgetWorld(b2World* world) {
    if (!world) return;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) bb_box2dsprites_ForgetBody(b);
    // Joints already met through their bodies do no harm here: their key has been taken, so p_Take
    // returns an empty list.
    for (b2Joint* j = world->GetJointList(); j; j = j->GetNext()) bb_box2dsprites_ForgetJoint(j);
}

/*
 * Carries a limb from loose parts to living parts of a creature. Parts, joints and muscle links
 * gather in the limb while it stands apart; latching hangs the root part from a target, hands
 * parts and joints to the creature and turns the links into muscles, while destroying takes down
 * what was not handed over. Two part lists run through it: m_parts gives the order, root first,
 * through raw pointers, and m_heldParts carries the ownership. Latching empties only the second,
 * so a latched limb still knows its position but no longer destroys its parts.
 */
#include "creature/limb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "core/json.h"
#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"

// Copies the anchors into vectors of its own, so a later change to the caller's vectors does not
// move the link. The parts stay plain pointers and are not kept alive by it.
Ref<c_MotorUnitDummy> c_MotorUnitDummy::m_new(c_Branch* a, c_Branch* b, const c_Vector2& posA, const c_Vector2& posB,
                                              int32_t order) {
    auto d = bb_New<c_MotorUnitDummy>();
    d->m_partA = a;
    d->m_partB = b;
    d->m_positionA = c_Vector2::m_new2(posA.p_x(), posA.p_y());
    d->m_positionB = c_Vector2::m_new2(posB.p_x(), posB.p_y());
    d->m_order = order;
    return d;
}

// A link without an anchor, such as one not made through m_new, answers the origin of the part's
// frame.
b2Vec2 c_MotorUnitDummy::p_b2pos1() const {
    return m_positionA ? b2Vec2(m_positionA->p_x(), m_positionA->p_y()) : b2Vec2(0.0f, 0.0f);
}

b2Vec2 c_MotorUnitDummy::p_b2pos2() const {
    return m_positionB ? b2Vec2(m_positionB->p_x(), m_positionB->p_y()) : b2Vec2(0.0f, 0.0f);
}

namespace {
constexpr float k_LIMB_RAD_TO_DEG = 57.29577951f;
constexpr float k_LIMB_DEG_TO_RAD = 0.017453292f;

// "Fin" gives "fin_icon". Loading and saving share this rule, so an icon left out when saving is
// found again from the name. The cast to unsigned char is needed because tolower is undefined for
// negative char values.
std::string defaultIcon(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower + "_icon";
}
}  // namespace

Ref<c_Limb> c_Limb::m_CreateFromJson(const c_JsonObject* json) {
    auto limb = c_Limb::m_new();
    if (!json) return limb;
    limb->m_name = json->p_GetString("n", "");
    limb->m_category = json->p_GetInt("c", 0);
    // The name has to be read before this, since the default icon is built from it.
    limb->m_icon = json->p_GetString("i", defaultIcon(limb->m_name));
    // Icon names must be registered before limbs are loaded; until then even a matching name falls
    // back to the ball.
    if (!m_KnownIcons.count(limb->m_icon)) {
        bb_printlog_PrintLog("ERROR: did not recognize limb icon '" + limb->m_icon + "'; reverting to default");
        limb->m_icon = "ball_icon";
    }
    return limb;
}

Ref<c_JsonObject> c_Limb::p_ToJson() const {
    auto o = c_JsonObject::m_new();
    o->p_SetString("n", m_name);
    o->p_SetInt("c", m_category);
    // A limb "Fin" with "fin_icon" is written without "i"; with "ball_icon" it is written in full.
    if (m_icon != defaultIcon(m_name)) o->p_SetString("i", m_icon);
    return o;
}

// Groups parts without taking hold of them: m_heldParts stays empty, so p_LatchToCreature refuses
// such a limb and p_Destroy leaves its parts alone, though it still destroys the joints given
// here.
Ref<c_Limb> c_Limb::m_CreateAdHoc(c_DishEngine* dish, const std::vector<c_Branch*>& parts,
                                  const std::vector<b2Joint*>& joints) {
    auto limb = c_Limb::m_new();
    limb->m_dish = dish;
    limb->m_parts = parts;
    limb->m_joints = joints;
    for (c_Branch* p : parts)
        if (p) p->m_limb = limb;
    if (!parts.empty() && parts.front()) parts.front()->m_isLimbBase = true;
    return limb;
}

int32_t c_Limb::p_MakePrebuiltMuscles(c_Creature& creature) {
    auto owned = [&](const c_Branch* b) {
        if (!b || !b->m_body) return false;
        for (const Ref<c_Branch>& x : creature.m_branches)
            if (x.get() == b) return true;
        return false;
    };
    std::map<int32_t, Ref<c_Muscle>> byOrder;
    int32_t made = 0;
    for (const Ref<c_MotorUnitDummy>& d : m_prebuiltMuscles) {
        if (!d || !owned(d->m_partA) || !owned(d->m_partB) || d->m_partA == d->m_partB) {
            bb_printlog_PrintLog("ERROR: limb muscle between parts the creature does not hold dropped");
            continue;
        }
        // Links of orders 2, 0, 2 make two muscles: the first opens order 2, the second stands
        // alone, the third adds a unit to the first. The end iterator stands for "make a new one".
        auto found = d->m_order > 0 ? byOrder.find(d->m_order) : byOrder.end();
        if (found != byOrder.end()) {
            found->second->p_AddMotorUnit(d->m_partA->m_body, d->m_partB->m_body, d->p_b2pos1(), d->p_b2pos2());
            continue;
        }
        // A new muscle with its motor neuron placed around the brain in the
        // direction of the muscle from the creature.
        Ref<c_Muscle> m = c_Muscle::m_Create(creature.p_engine(), d->m_partA->m_body, d->m_partB->m_body, d->p_b2pos1(),
                                             d->p_b2pos2(), creature.m_brain, true, *creature.p_GetPosition());
        // A muscle that could not be made is not entered under its order, so the next link of that
        // order tries again.
        if (!m) continue;
        creature.p_AddMuscle(m);
        ++made;
        if (d->m_order > 0) byOrder[d->m_order] = m;
    }
    return made;
}

// A dry run of latching that changes nothing. It walks the parts and then the links in the order
// p_LatchToCreature and p_MakePrebuiltMuscles do, so a change to the order or the tests there must
// be made here too. Ask before latching: afterwards no part is held and the list is empty.
std::vector<std::string> c_Limb::p_RelayNeuronTypes() const {
    std::vector<std::string> types;
    auto held = [&](const c_Branch* b) {
        return b && b->m_body && std::any_of(m_heldParts.begin(), m_heldParts.end(), [&](const Ref<c_Branch>& r) {
                   return r.get() == b;
               });
    };
    for (const c_Branch* part : m_parts)
        if (held(part) && part->m_organ && part->m_organ->m_hasNeuron && !part->m_organ->m_neuron)
            types.push_back(part->m_organ->m_neuronScript);
    std::set<int32_t> orders;
    for (const Ref<c_MotorUnitDummy>& d : m_prebuiltMuscles) {
        if (!d || !held(d->m_partA) || !held(d->m_partB) || d->m_partA == d->m_partB) continue;
        // Inserting succeeds only for the first link of an order, so orders 2, 0, 2 count two
        // neurons, not three.
        if (d->m_order <= 0 || orders.insert(d->m_order).second) types.push_back(c_Muscle::m_NEURON_SCRIPT);
    }
    return types;
}

// ---------------------------------------------------------------- parts, placing, latching

void c_Limb::p_AddBranch(const Ref<c_Branch>& branch) {
    if (!branch || std::find(m_parts.begin(), m_parts.end(), branch.get()) != m_parts.end()) return;
    // Keep a reference to this limb that the part can hold.
    branch->m_limb = bb_Self(this);
    m_parts.push_back(branch.get());
    m_heldParts.push_back(branch);
}

void c_Limb::p_AddCollisionCategory(int32_t index) {
    if (index < 0 || index > 15) return;
    // Index 3 turns the default category bits 1 into 9.
    m_filter.categoryBits = static_cast<uint16_t>(m_filter.categoryBits | (1u << index));
}

void c_Limb::p_AddCollisionMask(int32_t index) {
    if (index < 0 || index > 15) return;
    // Index 3 turns 0xFFFF into 0xFFF7, and a second call with 3 turns it back.
    m_filter.maskBits = static_cast<uint16_t>(m_filter.maskBits ^ (1u << index));
}

Ref<c_Vector2> c_Limb::p_GetPosition() const {
    const c_Branch* first = m_parts.empty() ? nullptr : m_parts.front();
    if (!first || !first->m_body) return c_Vector2::m_new2(0.0f, 0.0f);
    const b2Vec2 p = first->m_body->GetPosition();
    const b2Vec2 o = first->p_GetLimbOffset2();
    // A root body at (10, 4) with offset (2, 1) puts the limb at (8, 3).
    return c_Vector2::m_new2(p.x - o.x, p.y - o.y);
}

float c_Limb::p_GetAngle() const {
    const c_Branch* first = m_parts.empty() ? nullptr : m_parts.front();
    if (!first || !first->m_body) return 0.0f;
    // A body's angle keeps counting past full turns, so 450 degrees comes back as 90, about 1.571
    // radians.
    return bb_branches_Wrap360(first->m_body->GetAngle() * k_LIMB_RAD_TO_DEG) * k_LIMB_DEG_TO_RAD;
}

// Takes degrees while p_GetAngle answers radians, so an angle read there must be converted before
// it is passed here.
void c_Limb::p_SetPositionAndAngle2(const c_Vector2* position, float angleDegrees) {
    if (!position || m_parts.empty()) return;
    bb_branches_SetPostionAndAngleOfBranchList(m_parts, position, angleDegrees);
}

// Every refusal comes before the first change, so a refused limb is still whole and can be latched
// elsewhere or destroyed. A second latch is refused too, because the first one emptied
// m_heldParts.
void c_Limb::p_LatchToCreature(c_Creature* creature, c_Branch* target, bool grow) {
    if (!m_dish) {
        bb_printlog_PrintLog("ERROR: Must embody a limb before it can be attached!");
        return;
    }
    if (!creature || !target || !target->m_body || m_parts.empty() || m_heldParts.empty()) {
        bb_printlog_PrintLog("ERROR: a limb needs its parts, a creature and a living part to latch onto");
        return;
    }
    if (creature->m_dish != m_dish || target->m_creature != creature) {
        // Bodies of two dishes live in two physics worlds and cannot be joined.
        bb_printlog_PrintLog("ERROR: a limb can only latch onto a part of a creature of its own dish");
        return;
    }
    c_Branch* root = m_parts.front();
    // Only the root gets a new parent; the other parts keep the places in the tree they had.
    root->p_SetParent2(target, true);

    // Organ cells are placed around the brain in the direction of their part
    // from the middle of the creature (its live parts, as they join).
    const b2Vec2 rootAt = root->m_body ? root->m_body->GetPosition() : b2Vec2(0.0f, 0.0f);
    const std::vector<Ref<c_Branch>> held = m_heldParts;
    for (c_Branch* part : m_parts) {
        auto ref = std::find_if(held.begin(), held.end(), [&](const Ref<c_Branch>& r) { return r.get() == part; });
        if (ref == held.end()) continue;
        if (part->m_organ && part->m_organ->m_hasNeuron && part->m_body) {
            // An organ built apart from any creature has no brain yet: it
            // takes the brain of the creature it joins.
            if (!part->m_organ->m_neuron && part->m_organ->p_brain() != creature->m_brain)
                part->m_organ->p_Init15(creature->m_brain);
            // Taken before this part is added below, so the middle does not yet count the part
            // itself, while parts handled earlier in the loop have already joined.
            const Ref<c_Vector2> middle = creature->p_GetCenterOfMass();
            const b2Vec2 d = part->m_body->GetPosition() - b2Vec2(middle->p_x(), middle->p_y());
            // With x first, the angle is measured from the y axis: an offset of (0, 1) gives 0,
            // (1, 0) gives 90 and (-1, 0) gives -90.
            float angle = std::atan2(d.x, d.y) * k_LIMB_RAD_TO_DEG;
            if (!std::isfinite(angle)) angle = 0.0f;
            part->m_organ->p_CreateNeuron(angle);
        }
        creature->p_AddBranch(*ref);
        part->p_BakePosition();
        if (!part->m_isLimbBase) part->m_isLimbBase = part == root;
        if (grow)
            for (const Ref<c_ZelSprite>& s : part->m_bodySprites) {
                if (!s) continue;
                // An earlier behavior of this name is removed first, so the new starting point
                // replaces it instead of adding to it.
                s->p_RemoveBehavior("growfrom");
                Ref<c_SpriteBehavior> g = c_CustomSpriteBehavior::m_Create("growfrom");
                if (g) {
                    g->p_SetParam("fromx", rootAt.x);
                    g->p_SetParam("fromy", rootAt.y);
                    g->p_SetParam("fromangle", part->m_bakedAngle);
                    s->p_AddBehavior(g);
                }
                s->m_color->m_alpha = 1.0f;
            }
    }
    // The weld is made anew here and goes straight to the creature; it never enters the limb's own
    // joint list.
    if (c_PhysicsEngine* engine = creature->p_engine())
        if (b2Joint* weld = engine->p_WeldBodies(target->m_body, root->m_body)) creature->p_AddJoint(weld);
    for (b2Joint* j : m_joints)
        if (c_PhysicsEngine::m_JointData(j)) creature->p_AddJoint(j);
    // The joints are the creature's now; left in the list, a later p_Destroy of this limb would
    // destroy them.
    m_joints.clear();
    // Has to follow the loop above, because links are accepted only between parts the creature
    // already lists.
    p_MakePrebuiltMuscles(*creature);
    // The creature holds the parts now.
    m_heldParts.clear();
}

void c_Limb::p_Destroy() {
    // The parts may hold the last references to this limb.
    const Ref<c_Limb> self = weak_from_this().expired() ? nullptr : bb_Self(this);
    c_PhysicsEngine* engine = m_dish && m_dish->m_physics ? m_dish->m_physics.get() : nullptr;
    const std::vector<b2Joint*> joints = m_joints;
    // Joints go before parts: Box2D destroys a body's joints along with the body, which would
    // leave these pointers dangling.
    for (b2Joint* j : joints)
        if (engine && c_PhysicsEngine::m_JointData(j)) engine->p_DestroyJoint(j);
    m_joints.clear();
    m_prebuiltMuscles.clear();
    // Only parts the limb still holds are its to destroy; latched parts
    // belong to their creature.
    const std::vector<Ref<c_Branch>> held = m_heldParts;
    // Emptied before the parts are destroyed, so a call that comes back here meanwhile finds
    // nothing to destroy twice.
    m_heldParts.clear();
    for (const Ref<c_Branch>& b : held) {
        b->p_Destroy();
        // Breaks the circle of part and limb holding each other. A part that has since been given
        // to another limb keeps that one.
        if (b->m_limb.get() == this) b->m_limb = nullptr;
    }
    m_parts.clear();
}

/*
 * Builds, runs and takes apart a creature: a list of body parts held by reference, with joints,
 * muscles and a brain tied to them. Parts enter through p_AddBranch, which sorts the list and puts
 * the new part's fixtures in the creature's collision group. p_Update runs the brain and the
 * parts, while p_UpdateInTime advances the brain by a time step and, in a live dish, life and
 * organs. p_DestroyBranch takes out a part along with its muscle units and joints, and p_Die
 * applies it to the whole list.
 */
#include "creature/creature.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/printlog.h"
#include "core/random.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "creature/limbsvg.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"

Ref<c_Creature> c_Creature::m_new(c_DishEngine* dish) {
    auto c = bb_New<c_Creature>();
    c->m_dish = dish;
    c->m_brain = c_Brain::m_new();
    c->m_calories = 70.0f;
    // For a random value from 0 up to 1 the id has five digits: 0.5 gives 10000 + 44999.5 =
    // 54999.5, floored to 54999.
    c->m_id = static_cast<int32_t>(std::floor(10000.0f + bb_random_Rnd() * 89999.0f));
    return c;
}

c_Creature::~c_Creature() { p_Detach(); }

// Works on the engine the creature registered with, not on the dish's present one, and clears it
// afterwards, so a second call releases nothing twice.
void c_Creature::p_Detach() {
    if (m_registeredEngine) {
        m_registeredEngine->p_RemoveJointOwner(this);
        if (m_group < 0) m_registeredEngine->p_ReleaseGroup(m_group);
    }
    m_registeredEngine = nullptr;
    m_group = 0;
    for (const Ref<c_Muscle>& m : m_muscles) m->p_SetEngine(nullptr);
}

c_PhysicsEngine* c_Creature::p_engine() const { return m_dish ? m_dish->m_physics.get() : nullptr; }

b2World* c_Creature::p_world() const {
    c_PhysicsEngine* e = p_engine();
    return e ? e->m_world.get() : nullptr;
}

std::vector<c_Branch*> c_Creature::p_BranchPointers() const {
    std::vector<c_Branch*> out;
    out.reserve(m_branches.size());
    for (const Ref<c_Branch>& b : m_branches) out.push_back(b.get());
    return out;
}

void c_Creature::p_AddBranch(const Ref<c_Branch>& branch) {
    if (!branch) return;
    for (const Ref<c_Branch>& b : m_branches)
        if (b == branch) return;
    branch->m_creature = this;
    m_branches.push_back(branch);
    // The sort works on bare pointers, so its result is matched back to the references that own
    // the parts. A part the sort leaves out is released when the list is replaced, unless someone
    // else holds it.
    const std::vector<c_Branch*> sorted = c_Branch::m_SortBranchList(p_BranchPointers());
    std::vector<Ref<c_Branch>> kept;
    kept.reserve(sorted.size());
    for (c_Branch* s : sorted)
        for (const Ref<c_Branch>& b : m_branches)
            if (b.get() == s) {
                kept.push_back(b);
                break;
            }
    if (kept.size() != m_branches.size())
        bb_printlog_PrintLog("ERROR: body parts not joined to the core left the creature");
    m_branches = std::move(kept);
    for (const Ref<c_MuscleMark>& mark : branch->m_muscleMarks) mark->p_UpdateWorldPosition();
    p_GiveBranchScent(branch.get());
    p_UpdateMass();
}

void c_Creature::p_AddCore() {
    b2World* world = p_world();
    if (!world || m_core) return;
    const std::vector<Ref<c_Polygon>> pieces = c_LimbEmbodyment::m_CorePolygons(c_LimbEmbodyment::m_CORE_SCALE);
    if (pieces.empty()) return;
    Ref<c_BranchPoly> core = c_BranchPoly::m_Create(world, b2Vec2(0.0f, 0.0f), 0.0f, pieces, nullptr, nullptr);
    if (!core->m_body) return;
    core->m_drag = 0.0f;
    core->m_density = 0.1f;
    core->p_ResetPhysicalProperties();
    m_core = core.get();
    p_AddBranch(core);
}

void c_Creature::p_GiveBranchScent(c_Branch* branch) {
    if (!branch) return;
    branch->m_creature = this;
    c_PhysicsEngine* engine = p_engine();
    // Registration waits for the first part given while an engine exists and is not repeated until
    // p_Detach; later parts share the group. When the group is negative, Box2D lets no two of the
    // creature's fixtures collide, whatever their category and mask bits say.
    if (engine && !m_registeredEngine) {
        m_registeredEngine = engine;
        engine->p_AddJointOwner(this);
        m_group = engine->p_AllocateGroup();
    }
    if (!branch->m_body) return;
    for (b2Fixture* f = branch->m_body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = m_group;
        f->SetFilterData(filter);
    }
    if (branch->m_filter) branch->m_filter->groupIndex = m_group;
}

// Sums afresh each time, so it may be called after any change to the parts. Living parts of mass 2
// and 3 beside a decomposing one of mass 4 give 5.
void c_Creature::p_UpdateMass() {
    float mass = 0.0f;
    for (const Ref<c_Branch>& b : m_branches)
        if (b->m_health > 0 && b->m_body && b->m_body->GetFixtureList() && !b->m_destroyed && !b->m_decomposing)
            mass += b->m_body->GetMass();
    m_mass = mass;
}

// Works from the outside in: the effect that needs the part's place, then what is attached to it,
// then its children, then its slot in the list. Without cascade the children stay in the creature
// as parts without a parent.
void c_Creature::p_DestroyBranch(c_Branch* branch, bool cascade, bool gibs) {
    if (!branch || branch->m_destroyed) return;
    if (gibs && m_dish && branch->m_body)
        m_dish->p_EmitParticles("gib", *branch->p_GetPosition(), 1.0f, branch->m_body);
    if (branch->m_organ && branch->m_organ->m_neuron) branch->m_organ->m_neuron->p_Kill();
    b2Body* body = branch->m_body;
    if (body) {
        // Box2D destroys a body's joints together with the body, so units and joints are dropped
        // first or their pointers would dangle. The loops walk copies because p_DestroyMotorUnit
        // and p_DestroyJoint erase from the very lists being walked.
        const std::vector<Ref<c_Muscle>> muscles = m_muscles;
        for (const Ref<c_Muscle>& m : muscles) {
            const std::vector<Ref<c_MotorUnit>> units = m->m_units;
            for (const Ref<c_MotorUnit>& u : units)
                if (u->m_joint && (u->m_joint->GetBodyA() == body || u->m_joint->GetBodyB() == body))
                    p_DestroyMotorUnit(m, u);
        }
        const std::vector<b2Joint*> joints = m_joints;
        for (b2Joint* j : joints)
            if (j && (j->GetBodyA() == body || j->GetBodyB() == body)) p_DestroyJoint(j);
    }
    if (branch->m_parent) branch->m_parent->p_RemoveChild(branch);
    if (cascade) {
        // Children go while this part is still whole, because each child's own call reaches back
        // to it through m_parent to have itself removed.
        const std::vector<Ref<c_Branch>> copy = m_branches;
        for (const Ref<c_Branch>& b : copy)
            if (b->m_parent == branch) p_DestroyBranch(b.get(), true, gibs);
    }
    // Keep the branch alive until it is fully destroyed.
    Ref<c_Branch> held;
    for (auto it = m_branches.begin(); it != m_branches.end(); ++it)
        if (it->get() == branch) {
            held = *it;
            m_branches.erase(it);
            break;
        }
    for (const Ref<c_Branch>& b : m_branches)
        if (b->m_parent == branch) b->m_parent = nullptr;  // orphans of a non-cascading removal
    if (m_core == branch) m_core = nullptr;
    branch->p_Destroy();
    p_UpdateMass();
}

void c_Creature::p_DestroyJoint(b2Joint* joint) {
    if (!joint) return;
    if (c_PhysicsEngine* e = p_engine()) e->p_DestroyJoint(joint);
    m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), joint), m_joints.end());
}

void c_Creature::p_DestroyMuscle(const Ref<c_Muscle>& muscle) {
    if (!muscle) return;
    if (muscle->m_neuron) muscle->m_neuron->p_Kill();
    const std::vector<Ref<c_MotorUnit>> units = muscle->m_units;
    for (const Ref<c_MotorUnit>& u : units) {
        b2Joint* j = u->m_joint;
        u->m_joint = nullptr;
        p_DestroyJoint(j);
    }
    muscle->m_units.clear();
    muscle->p_SetEngine(nullptr);
    m_muscles.erase(std::remove(m_muscles.begin(), m_muscles.end(), muscle), m_muscles.end());
}

void c_Creature::p_DestroyMotorUnit(const Ref<c_Muscle>& muscle, const Ref<c_MotorUnit>& unit) {
    if (!muscle || !unit) return;
    b2Joint* j = unit->m_joint;
    unit->m_joint = nullptr;
    p_DestroyJoint(j);
    muscle->m_units.erase(std::remove(muscle->m_units.begin(), muscle->m_units.end(), unit), muscle->m_units.end());
    // A muscle lasts as long as it has a unit: of two units, removing the first leaves the muscle,
    // and removing the second ends it and kills its neuron.
    if (muscle->m_units.empty()) p_DestroyMuscle(muscle);
}

void c_Creature::p_Die() {
    if (m_dead) return;
    m_dead = true;
    if (m_brain) m_brain->m_dead = true;
    const std::vector<Ref<c_Branch>> copy = m_branches;
    // No cascade is needed, since the copy holds each part. The brain is cleared after this loop
    // because p_DestroyBranch still kills the neurons of organs and muscles.
    for (const Ref<c_Branch>& b : copy) p_DestroyBranch(b.get(), false, false);
    if (m_brain) m_brain->p_Clear();
    bb_printlog_PrintLog("removing creature '" + m_name + "'");
}

void c_Creature::p_Update() {
    if (m_brain) m_brain->p_Update7();
    for (const Ref<c_Photophore>& p : std::vector<Ref<c_Photophore>>(m_photophores)) p->p_Update();
    m_photophores.erase(std::remove_if(m_photophores.begin(), m_photophores.end(),
                                       [](const Ref<c_Photophore>& p) { return !p || p->m_dead; }),
                        m_photophores.end());
    // Parents come first, so each part's depth follows its parent's.
    for (const Ref<c_Branch>& b : m_branches) b->p_Update();
    p_UpdateMass();
    // A corpse lays nothing: the core must live and not be decomposing.
    if (p_IsCoreAlive() && !m_core->m_decomposing) p_LayEgg();
}

// The brain and muscles also run when the dish is not live. Life, organ work and dying for want of
// parts are kept for a live one.
void c_Creature::p_UpdateInTime(float dt, bool live) {
    if (m_brain && !m_dead) m_brain->p_UpdateInTime3(dt);
    for (const Ref<c_Muscle>& m : m_muscles) m->p_Update();
    if (!live) return;
    if (m_branches.empty()) {
        p_Die();
        return;
    }
    p_UpdateLife(dt);
    // The copy holds the parts alive during the pass, and the flag skips one that an earlier
    // organ's update destroyed.
    for (const Ref<c_Branch>& b : std::vector<Ref<c_Branch>>(m_branches))
        if (b->m_organ && !b->m_destroyed) b->m_organ->p_Update();
}

void c_Creature::p_Teleport(const c_Vector2& target) {
    const Ref<c_Vector2> here = p_GetPosition();
    // One offset for all parts keeps the pose: moving from (10, 20) to (110, 20) shifts a part at
    // (15, 25) to (115, 25). Angles and velocities stay as they are.
    const b2Vec2 offset(target.p_x() - here->p_x(), target.p_y() - here->p_y());
    if (!bb_physics_IsFinite(offset)) {
        bb_printlog_PrintLog("ERROR: creature teleport to a non-finite place ignored");
        return;
    }
    for (const Ref<c_Branch>& b : m_branches)
        if (b->m_body) b->m_body->SetTransform(b->m_body->GetPosition() + offset, b->m_body->GetAngle());
}

void c_Creature::p_SetPositionAndAngle2(const c_Vector2& position, float angleDegrees) {
    bb_branches_SetPostionAndAngleOfBranchList(p_BranchPointers(), &position, angleDegrees);
    for (const Ref<c_Branch>& b : m_branches) {
        if (b->m_body && b->m_body->GetType() != b2_staticBody) {
            b->m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            b->m_body->SetAngularVelocity(0.0f);
        }
        if (b->m_organ) b->m_organ->p_ResetSelf();
    }
    // Home comes from the first placement, and later moves leave it alone, except that a home at
    // (0, 0) counts as not set.
    if (!m_homePosition || (std::fabs(m_homePosition->p_x()) < 1e-6f && std::fabs(m_homePosition->p_y()) < 1e-6f))
        m_homePosition = c_Vector2::m_new2(position.p_x(), position.p_y());
    p_SeverExternalJoints();
}

void c_Creature::p_SeverExternalJoints() {
    b2World* world = p_world();
    if (!world) return;
    // Other bodies of the world may carry other user data: find branches by
    // the dish's creatures, never by casting the user data.
    std::unordered_map<const b2Body*, c_Branch*> branches;
    if (m_dish)
        for (const Ref<c_Creature>& c : m_dish->m_creatures)
            for (const Ref<c_Branch>& b : c->m_branches)
                if (b->m_body) branches[b->m_body] = b.get();
    // This creature may not be in the dish's list, so its own parts are added here as well.
    for (const Ref<c_Branch>& b : m_branches)
        if (b->m_body) branches[b->m_body] = b.get();
    auto branchOf = [&](const b2Body* body) -> c_Branch* {
        auto it = branches.find(body);
        return it == branches.end() ? nullptr : it->second;
    };
    std::vector<Ref<c_Organ>> toReset;
    for (b2Joint* j = world->GetJointList(); j; j = j->GetNext()) {
        c_Branch* a = branchOf(j->GetBodyA());
        c_Branch* b = branchOf(j->GetBodyB());
        const bool mineA = a && a->m_creature == this, mineB = b && b->m_creature == this;
        if (mineA == mineB) continue;  // internal, or not ours at all
        // The organ at the other end is what gets reset, so a joint whose other body is no known
        // part, or a part without an organ, is left alone.
        c_Branch* other = mineA ? b : a;
        if (other && other->m_organ) toReset.push_back(other->m_organ);
    }
    // Letting go may destroy joints: reset after the walk.
    for (const Ref<c_Organ>& o : toReset) o->p_ResetSelf();
}

// Falls back from the core to the first part. Without a body the answer is (0, 0), which a caller
// can't tell from a creature standing there.
Ref<c_Vector2> c_Creature::p_GetPosition() const {
    const c_Branch* b = m_core ? m_core : (m_branches.empty() ? nullptr : m_branches.front().get());
    if (!b || !b->m_body) return c_Vector2::m_new2(0.0f, 0.0f);
    return b->p_GetPosition();
}

b2Body* c_Creature::p_GetBody() const {
    if (m_branches.empty()) {
        bb_printlog_PrintLog("ERROR: tried to get the body of creature " + m_name + " who has no branches!");
        return nullptr;
    }
    return m_branches.front()->m_body;
}

// Gives one entry per part in list order, null for a part without a body, so callers must check
// each.
std::vector<b2Body*> c_Creature::p_GetBodies() const {
    std::vector<b2Body*> out;
    for (const Ref<c_Branch>& b : m_branches) out.push_back(b->m_body);
    return out;
}

// Not a plain getter: null joints and units without a joint are removed from the creature for good
// while the list is built. Plain joints come first in the result, then those of the muscles.
std::vector<b2Joint*> c_Creature::p_GetJointsAndMuscles() {
    if (std::find(m_joints.begin(), m_joints.end(), nullptr) != m_joints.end()) {
        bb_printlog_PrintLog("ERROR: PRUNED null joint. You should track down where it came from!!");
        m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), nullptr), m_joints.end());
    }
    std::vector<b2Joint*> out = m_joints;
    for (const Ref<c_Muscle>& m : m_muscles) {
        const std::vector<Ref<c_MotorUnit>> units = m->m_units;
        for (const Ref<c_MotorUnit>& u : units) {
            if (!u->m_joint) {
                bb_printlog_PrintLog(
                    "ERROR: PRUNED muscle unit with null joint. You should track down where it came from!!");
                m->m_units.erase(std::remove(m->m_units.begin(), m->m_units.end(), u), m->m_units.end());
                continue;
            }
            out.push_back(u->m_joint);
        }
    }
    return out;
}

void c_Creature::p_AddMuscle(const Ref<c_Muscle>& muscle) {
    if (!muscle || std::find(m_muscles.begin(), m_muscles.end(), muscle) != m_muscles.end()) return;
    muscle->p_SetEngine(p_engine());
    m_muscles.push_back(muscle);
}

void c_Creature::p_AddJoint(b2Joint* joint) {
    if (joint && std::find(m_joints.begin(), m_joints.end(), joint) == m_joints.end()) m_joints.push_back(joint);
}

// Drops the pointer and destroys nothing; a joint that isn't in the list changes nothing.
void c_Creature::p_JointGone(b2Joint* joint) {
    m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), joint), m_joints.end());
}

void c_Creature::p_DrawBody(const Ref<c_DrawLayer>& layer) {
    // Parents stand first in the list, so walking it backwards draws a child before its parent.
    // Muscles follow after all parts.
    for (auto it = m_branches.rbegin(); it != m_branches.rend(); ++it) (*it)->p_Draw4(layer);
    for (const Ref<c_Muscle>& m : m_muscles) m->p_Draw(layer);
}

void c_Creature::p_DrawLights(const Ref<c_DrawLayer>& layer) {
    for (const Ref<c_Branch>& b : m_branches) b->p_DrawLights(layer);
}

void c_Creature::p_DrawBrain(const Ref<c_DrawLayer>& layer) {
    if (m_hideBrain || !m_brainPainter || !layer || !m_brain || m_brain->m_dead || !m_brain->m_currentGanglion ||
        !p_IsCoreAlive())
        return;
    // The drawn brain grows with the creature: m_size 2 gives twice the scale of m_size 1.
    m_brainPainter(layer, m_brain->m_currentGanglion, *p_GetPosition(), m_BRAIN_SCALE * m_size, -p_GetAngle());
}

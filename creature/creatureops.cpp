/*
 * Carries a creature through its life as a store of calories and a size: meals add calories and
 * raise the target size, and growth, eggs and dying parts draw on them. p_UpdateLife drives this
 * in a fixed order: grow a little, decide whether the core dies, spread that death to the other
 * parts, kill parts whose health ran out, then run the decompose timers. Losing a part takes two
 * stages: p_KillBranch cuts its joints and motor units and starts it decomposing, and a timer that
 * fires later has it destroyed. Loops that may remove joints, units or parts walk copies of the
 * lists.
 */
#include "creature/creatureops.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/muscle.h"
#include "creature/photophore.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "neuro/brain.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/functions.h"
#include "scene2d/sprite.h"

namespace {

bool hasFixtures(const c_Branch& b) { return b.m_body && b.m_body->GetFixtureList(); }

// Alive, not dead (decomposing): what counts for the centre of mass.
bool countsAsBody(const c_Branch& b) { return !b.m_decomposing && b.p_IsAlive(); }

// Box2D 2.4 keeps a revolute or weld joint's local anchors without setters;
// the joint object itself is not const, so writing through the reference
// it hands out is sound.
void scaleAnchors(b2Joint* j, float f) {
    // Anchors are stored in each body's local coordinates, so they must grow by the same factor as
    // the shapes, or the parts would overlap or drift apart at the joint. Joints of other types
    // keep theirs.
    if (j->GetType() == e_revoluteJoint) {
        auto* r = static_cast<b2RevoluteJoint*>(j);
        const_cast<b2Vec2&>(r->GetLocalAnchorA()) *= f;
        const_cast<b2Vec2&>(r->GetLocalAnchorB()) *= f;
    } else if (j->GetType() == e_weldJoint) {
        auto* w = static_cast<b2WeldJoint*>(j);
        const_cast<b2Vec2&>(w->GetLocalAnchorA()) *= f;
        const_cast<b2Vec2&>(w->GetLocalAnchorB()) *= f;
    }
}
}  // namespace

Ref<c_Creature> c_Creature::m_LoadFromJson(const std::string& text, c_DishEngine* dish) {
    return c_CreatureFile::m_LoadFromJson(text, dish);
}

std::string c_Creature::p_SaveToJson() { return c_CreatureFile::m_SaveToJson(*this); }

// ---------------------------------------------------------------- growing

void c_Creature::p_Scale2(float factor) {
    if (factor == 1.0f) return;
    // Shapes are scaled in place, so a NaN, infinite, zero or negative factor would ruin them
    // beyond recovery. The check comes before anything has changed.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        bb_printlog_PrintLog("ERROR: creature " + m_name + " refused to scale by " + bb_text_FromFloat(factor));
        return;
    }
    m_size *= factor;
    for (const Ref<c_Branch>& b : m_branches) {
        if (b->m_health < 1 || !hasFixtures(*b) || b->m_destroyed) continue;
        if (b->m_shape == k_SHAPE_CIRCLE) {
            // For a circle part just the first fixture is resized, while a polygon part has all
            // its polygon fixtures scaled.
            b2Shape* s = b->m_body->GetFixtureList()->GetShape();
            if (s->GetType() == b2Shape::e_circle) s->m_radius *= factor;
        } else {
            for (b2Fixture* f = b->m_body->GetFixtureList(); f; f = f->GetNext()) {
                if (f->GetType() != b2Shape::e_polygon) continue;
                auto* poly = static_cast<b2PolygonShape*>(f->GetShape());
                for (int32_t i = 0; i < poly->m_count; ++i) poly->m_vertices[i] *= factor;
            }
        }
        // Outlines that copy their fixture redraw from it; other sprites
        // take the creature's size.
        for (const Ref<c_ZelSprite>& sp : b->m_bodySprites) {
            if (!sp) continue;
            // The flag asks the sprite to take its points from the fixture again; the other
            // sprites get the absolute m_size, not the factor, so repeated growth does not
            // compound there.
            if (auto* fs = dynamic_cast<c_FixturePolySprite*>(sp.get())) fs->m_rebuildPoints = true;
            else sp->m_transform[3] = m_size;
        }
    }
    for (b2Joint* j : m_joints) {
        if (!j) continue;
        scaleAnchors(j, factor);
        // The joint strength also follows the absolute size: after growing from 0.5 by 1.2 it is
        // 0.6.
        if (c_JointData* d = c_PhysicsEngine::m_JointData(j)) d->m_strengthScale = m_size;
    }
}

// ---------------------------------------------------------------- calories

void c_Creature::p_EatCalories(float amount, const std::string& food) {
    // One NaN added to m_calories would stay there through all later sums, so the meal is refused
    // whole.
    if (!std::isfinite(amount)) {
        bb_printlog_PrintLog("ERROR: creature " + m_name + " offered a non-finite meal of " + food);
        return;
    }
    m_calories += amount;
    m_growthRate = c_CreatureOps::m_EATING_GROWTH_RATE;
    // A target of 0.5 and a meal of 40 calories give 0.5 + 0.005 * 40 = 0.7; from 0.9 the same
    // meal stops at the cap of 1.0. The body itself grows later, in p_UpdateLife.
    m_targetSize =
        std::min(c_CreatureOps::m_MAX_TARGET_SIZE, m_targetSize + c_CreatureOps::m_TARGET_SIZE_PER_CALORIE * amount);
    bb_printlog_PrintLog("creature " + m_name + " ate " + bb_text_FromFloat(amount) + " of " + food +
                         "   ( new total : " + bb_text_FromFloat(m_calories) + " )");
}

void c_Creature::p_TransferCaloriesToBranch(c_Branch* part) {
    // A part that already holds calories is not filled a second time. The negated comparisons
    // reject NaN as well as zero, which also rules out a division by zero below.
    if (!part || part->m_calories != 0.0f || !(m_calories > 0.0f) || !(m_mass > 0.0f) || !part->m_body) return;
    // The share goes by mass: a part of mass 2 in a creature of mass 10 with 50 calories takes 10
    // and leaves 40. A second part of the same mass, taken before m_mass is refreshed, then gets 2
    // / 10 * 40 = 8.
    const float share = part->m_body->GetMass() / m_mass * m_calories;
    if (!std::isfinite(share)) return;
    part->m_calories = share;
    m_calories -= share;
}

void c_Creature::p_LayEgg() {
    if (!m_dish || !c_CreatureOps::m_eggMaker) return;
    if (!bb_levelflags_IsEnabled(c_LevelFlag::m_EGG_LAYING) || m_calories < c_CreatureOps::m_EGG_CALORIES) return;
    bb_printlog_PrintLog("Creature '" + m_name + "' laying egg.");
    // A creature made in the workshop has no saved file yet: the egg
    // carries the creature as it is now.
    if (!m_savedJson) c_CreatureFile::m_RecordSaved(*this);
    const Ref<c_Vector2> at = p_GetPosition();
    Ref<c_Item> egg = c_CreatureOps::m_eggMaker(*m_dish, *at, m_savedJson);
    if (!egg || !egg->m_body) {
        bb_printlog_PrintLog("ERROR: creature '" + m_name + "' could not lay its egg");
        return;
    }
    // The maker may return another kind of item; that one is still pushed away, but gets no
    // collision exemption.
    if (auto* e = dynamic_cast<c_ItemEgg*>(egg.get())) e->p_SkipCollisionsWithGroup(m_group);
    // Scaling by mass makes the push a velocity change of up to about 100 on each axis whatever
    // the egg weighs. A mass of 0.5 gives k = 50; a mass under 0.01 truncates to 0 and the egg
    // stays put.
    const int32_t k = bb_maths_Trunc(static_cast<float>(c_CreatureOps::m_EGG_PUSH) * egg->m_body->GetMass());
    const int32_t x = bb_functions_Rand(-k, k);
    const int32_t y = bb_functions_Rand(-k, k);
    // An impulse through the centre of mass moves the egg without spinning it.
    egg->m_body->ApplyLinearImpulse(b2Vec2(static_cast<float>(x), static_cast<float>(y)), egg->m_body->GetWorldCenter(),
                                    true);
    // Paid last, so a failed egg costs nothing. A creature at exactly 150 calories is left with
    // 80.
    m_calories -= c_CreatureOps::m_EGG_COST;
}

// ---------------------------------------------------------------- losing parts

void c_Creature::p_KillBranch(c_Branch* part) {
    // A part can be killed once; later calls return here, so p_UpdateLife may ask again without
    // harm.
    if (!part || part->m_killed) return;
    b2Body* body = part->m_body;
    if (body) {
        const std::vector<b2Joint*> joints = m_joints;
        for (b2Joint* j : joints)
            if (j && (j->GetBodyA() == body || j->GetBodyB() == body)) p_DestroyJoint(j);
        // Motor units hold joints of their own, so they are searched separately, and a unit goes
        // if either end sits on the dying body.
        const std::vector<Ref<c_Muscle>> muscles = m_muscles;
        for (const Ref<c_Muscle>& m : muscles) {
            const std::vector<Ref<c_MotorUnit>> units = m->m_units;
            for (const Ref<c_MotorUnit>& u : units)
                if (u->m_joint && (u->m_joint->GetBodyA() == body || u->m_joint->GetBodyB() == body))
                    p_DestroyMotorUnit(m, u);
        }
    }
    const float grey = c_CreatureOps::m_DEAD_GREY;
    for (const Ref<c_ZelSprite>& sp : part->m_bodySprites)
        if (sp && sp->m_color) sp->m_color->p_Set15(grey, grey, grey, part->m_colorA);
    if (m_dish) m_dish->p_EmitParticles("gib", *part->p_GetPosition(), 1.0f, body);
    // Starts decomposing and then hands over calories, skipping parts already dead so that they do
    // not restart or take a second share.
    auto die = [this](c_Branch* b) {
        if (b->m_decomposing) return;  // already dead
        b->p_StartDecomposing();
        if (b->m_calories == 0.0f) p_TransferCaloriesToBranch(b);
    };
    die(part);
    for (c_Branch* d : part->p_GetAllChildren(p_BranchPointers(), false, false)) die(d);
    // Descendants decompose but are not marked killed here. When their timer brings their health
    // to 0, the next p_UpdateLife kills them in turn and cuts their own joints.
    part->m_killed = true;
    // The mass is refreshed after all shares are handed out, because the shares are fractions of
    // the mass before this death.
    p_UpdateMass();
}

void c_Creature::p_DestroyLimb(c_Branch* part, bool gibs) {
    if (!part) return;
    c_Branch* base = part->p_GetLimbBaseBranch();
    p_DestroyBranch(base, true, gibs);
}

std::vector<c_Branch*> c_Creature::p_GetDownstreamBranches(c_Branch* part, bool stopAtLimbBases) const {
    std::vector<c_Branch*> out;
    if (!part) return out;
    out.push_back(part);
    auto has = [&out](const c_Branch* b) { return std::find(out.begin(), out.end(), b) != out.end(); };
    // Sweeps the list until a pass adds nothing, so the order of m_branches does not matter. With
    // a grandchild listed before its parent, the first pass adds the parent, the second the
    // grandchild, and the third ends the search. The starting part is included even when it is a
    // limb base itself.
    for (bool added = true; added;) {
        added = false;
        for (const Ref<c_Branch>& b : m_branches) {
            if (has(b.get()) || !b->m_parent || !has(b->m_parent)) continue;
            if (stopAtLimbBases && b->m_isLimbBase) continue;
            out.push_back(b.get());
            added = true;
        }
    }
    return out;
}

// ---------------------------------------------------------------- queries

Ref<c_Vector2> c_Creature::p_GetCenterOfMass() const {
    // A plain average of part positions, not weighted by mass: living parts at x = 0 and x = 10
    // give 5 whatever they weigh. Every part counted must have a body.
    float x = 0.0f, y = 0.0f;
    int32_t n = 0;
    for (const Ref<c_Branch>& b : m_branches) {
        if (!countsAsBody(*b)) continue;
        const b2Vec2 p = b->m_body->GetPosition();
        x += p.x;
        y += p.y;
        ++n;
    }
    if (n == 0) return c_Vector2::m_new2(0.0f, 0.0f);
    return c_Vector2::m_new2(x / static_cast<float>(n), y / static_cast<float>(n));
}

float c_Creature::p_GetAngle() const {
    if (m_branches.empty()) return 0.0f;
    return m_branches.front()->p_GetAngle();
}

bool c_Creature::p_IsCoreAlive() const { return m_core && m_core->p_IsAlive(); }

// ---------------------------------------------------------------- additions

Ref<c_Muscle> c_Creature::p_AddMuscle(b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    // A creature with a dead core gains no new muscles, so callers must expect null.
    if (!p_IsCoreAlive()) return nullptr;
    Ref<c_Muscle> m = c_Muscle::m_Create(p_engine(), a, b, anchorA, anchorB, m_brain, true, *p_GetPosition());
    if (!m) return nullptr;
    p_AddMuscle(m);
    return m;
}

Ref<c_Photophore> c_Creature::p_AddPhotophore(const std::vector<Ref<c_ZelLight>>& lights) {
    if (lights.empty() || !p_IsCoreAlive()) return nullptr;
    Ref<c_Photophore> p = c_Photophore::m_Create(lights, m_brain, true, *p_GetPosition());
    if (!p) return nullptr;
    m_photophores.push_back(p);
    return p;
}

// ---------------------------------------------------------------- life

void c_Creature::p_UpdateLife(float dt) {
    if (m_dead) return;
    // Growth toward the target size.
    if (m_size > 0.0f && m_targetSize / m_size > 1.0f) {
        // A factor slightly above 1: size 0.5, target 1.0 and growth rate 0.1 give 2 * 0.02 * 0.1
        // + 1 = 1.004, so the size becomes 0.502. Growth slows as the ratio nears 1 and ends once
        // the size reaches or slightly passes the target.
        const float ratio = m_targetSize / m_size;
        p_Scale2(ratio * c_CreatureOps::m_GROWTH_STEP * m_growthRate + 1.0f);
    }
    // Starving, or a core whose limbs are all dead, kills the core. A bare
    // core that never had a limb (the workshop's first creature) lives on.
    if (m_core && !m_core->m_killed && bb_levelflags_IsEnabled(c_LevelFlag::m_CREATURE_DEATH)) {
        // A limb counts as living until it starts to decompose, even if its health is already low.
        bool livingChild = false;
        for (const c_Branch* child : m_core->m_children)
            if (child && !child->m_decomposing) livingChild = true;
        const bool starved = m_calories < c_CreatureOps::m_STARVING_CALORIES;
        if (starved || (!m_core->m_children.empty() && !livingChild)) {
            bb_printlog_PrintLog("creature " + m_name + (starved ? " starved" : " lost its limbs") + " and died");
            p_KillBranch(m_core);
        }
    }
    if (std::isfinite(dt) && dt > 0.0f) m_age += dt;
    // A dead core takes the whole body with it.
    if (m_core && m_core->m_decomposing)
        for (const Ref<c_Branch>& b : m_branches)
            if (!b->m_killed) b->p_StartDecomposing();
    // The copy keeps the parts alive and the loops valid while parts are killed or destroyed. It
    // can therefore still hold a part destroyed moments ago, hence the m_destroyed checks.
    const std::vector<Ref<c_Branch>> parts = m_branches;
    for (const Ref<c_Branch>& b : parts)
        if (b->m_health < 1 && !b->m_killed && !b->m_destroyed) p_KillBranch(b.get());
    // Decompose timers count simulated milliseconds.
    if (std::isfinite(dt) && dt > 0.0f) m_lifeClockCarry += dt * 1000.0f;
    // The timers take whole milliseconds, so the fraction is carried over: steps of 16.6 ms tick
    // 16, then 17, instead of losing 0.6 each time.
    const int32_t ms = bb_maths_Trunc(m_lifeClockCarry);
    if (ms <= 0) return;
    m_lifeClockCarry -= static_cast<float>(ms);
    for (const Ref<c_Branch>& b : parts) {
        if (b->m_destroyed || !b->m_decomposeTimer || !b->m_decomposeTimer->p_Tick(ms)) continue;
        // The timer fires twice in a part's decay. The first time it sets health to 0 and is set
        // again from half its duration (8000 gives 4000); the second time the part is destroyed.
        if (b->m_health > 0) {
            b->m_health = 0;
            b->m_decomposeTimer->p_Randomize(b->m_decomposeTimer->m_duration / 2);
        } else {
            p_DestroyBranch(b.get(), false, true);
        }
    }
}

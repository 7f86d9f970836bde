// A creature at the creature file's limits, built in code for the workshop
// benchmarks: 256 parts in a sprung chain over a 16 by 16 grid, each with a
// touch organ and two muscle marks, and 256 muscles of three motor units.
// The largest form adds what the body editor still lets a player add on
// top: one more motor unit (1024 joints and units in all), groups of lights
// whose neurons fill the brain to its 552 neurons, and lights on every part.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/quiet_stdout.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/photophore.h"
#include "neuro/brain.h"
#include "scene2d/polygon.h"
#include "scene2d/zellight.h"

namespace vt_bench {

struct LargestCreatureShape {
    // Adds the last motor unit and the groups of lights.
    bool full = false;
    // Lights on each part (the body editor stops at m_MAX_LIGHTS).
    int lightsPerPart = 0;
};

class LargestCreature {
public:
    static constexpr int kParts = c_CreatureFile::m_MAX_PARTS;
    static constexpr int kMuscles = c_CreatureFile::m_MAX_MUSCLES;
    static constexpr int kUnitsPerMuscle = 3;
    static constexpr float kSide = 20.0f;
    static constexpr int kRow = 16;
    // The light the colour tool places with its smallest brush.
    static inline const std::string kLightScript = "smallblue";

    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature;

    explicit LargestCreature(const LargestCreatureShape& shape = {}) {
        QuietStdout quiet;
        creature = c_Creature::m_new(dish.get());
        dish->p_AddCreature(creature);
        Ref<c_Brain> brain = creature->m_brain;
        if (brain->m_ganglia.empty()) brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
        b2World* w = dish->m_physics->m_world.get();
        std::vector<Ref<c_BranchPoly>> parts;
        // A snake over a 16 by 16 grid: each part sits beside the one before,
        // and every coordinate stays well inside the file's size limit.
        for (int i = 0; i < kParts; ++i) {
            const int row = i / kRow, col = row % 2 == 0 ? i % kRow : kRow - 1 - i % kRow;
            const b2Vec2 at(float(col) * kSide, float(row) * kSide);
            auto part = c_BranchPoly::m_Create(w, at, 0.0f, {Square()}, nullptr, nullptr);
            if (i == 0) creature->m_core = part.get();
            else part->p_SetParent2(parts.back().get(), false);
            creature->p_AddBranch(part);
            part->p_AddMuscleMark(c_Vector2(kSide * 0.3f, -kSide * 0.3f));
            part->p_AddMuscleMark(c_Vector2(-kSide * 0.3f, kSide * 0.3f));
            part->m_organ = c_Organ::m_Create(dish.get(), part.get(), "touchsensor", brain, 0);
            if (i > 0) {
                const b2Vec2 before = parts.back()->m_body->GetPosition();
                const b2Vec2 hinge(0.5f * (before.x + at.x), 0.5f * (before.y + at.y));
                creature->p_AddJoint(dish->m_physics->p_RevolveSpringBodies(parts.back()->m_body, part->m_body, &hinge,
                                                                            2000.0f, 45.0f, 1.0f));
            }
            parts.push_back(part);
        }
        for (int m = 0; m < kMuscles; ++m) {
            const int a = m % (kParts - 1);
            Ref<c_Muscle> muscle = c_Muscle::m_new();
            muscle->p_Init15(brain);
            muscle->p_CreateNeuron(90.0f);
            creature->p_AddMuscle(muscle);
            const int units = kUnitsPerMuscle + (shape.full && m == 0 ? 1 : 0);
            for (int u = 0; u < units; ++u) {
                const float d = float(u) * 2.0f - 2.0f;
                muscle->p_AddMotorUnit(parts[a]->m_body, parts[a + 1]->m_body, b2Vec2(d, kSide * 0.3f),
                                       b2Vec2(d, -kSide * 0.3f));
            }
        }
        // Lights spread over each part; the groups take the first lights,
        // one group per free neuron of the brain.
        const int perPart = shape.full ? std::max(1, shape.lightsPerPart) : shape.lightsPerPart;
        std::vector<Ref<c_ZelLight>> lights;
        for (const Ref<c_BranchPoly>& part : parts) {
            for (int k = 0; k < perPart; ++k) {
                Ref<c_ZelLight> light = c_ZelLight::m_Create(kLightScript);
                if (!light) return;
                const float t = float(k) / float(perPart);
                light->p_SetPos(c_Vector2(kSide * (t - 0.5f) * 0.8f, kSide * 0.2f), 0.0f);
                light->m_bulb = true;
                part->m_lights.push_back(light);
                lights.push_back(light);
            }
        }
        if (!shape.full) return;
        const size_t groups = static_cast<size_t>(c_Brain::m_MAX_BIOBITS) -
                              std::min<size_t>(brain->m_biobits.size(), c_Brain::m_MAX_BIOBITS);
        for (size_t g = 0; g < groups && g < lights.size() &&
                           static_cast<int32_t>(creature->m_photophores.size()) < c_CreatureFile::m_MAX_PHOTOPHORES;
             ++g)
            creature->p_AddPhotophore({lights[g]});
    }

    c_CreatureFileTally Tally() const { return c_CreatureFile::m_Tally(*creature); }
    int Neurons() const { return static_cast<int>(creature->m_brain->m_biobits.size()); }
    int Lights() const {
        int n = 0;
        for (const Ref<c_Branch>& b : creature->m_branches) n += static_cast<int>(b->m_lights.size());
        return n;
    }

private:
    static Ref<c_Polygon> Square() {
        const float h = kSide * 0.5f;
        t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                        c_Vector2::m_new2(-h, h)};
        return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
    }
};

}  // namespace vt_bench

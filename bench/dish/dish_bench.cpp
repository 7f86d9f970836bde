// The dish at play: 20 swimming creatures of 10 square parts each (nine
// hinges, five muscles whose motor cells beat twice a second) in a live dish,
// driven by the frame clock at 60 updates per second until 10 simulated
// seconds have run at modifier 1. The same bodies and joints are then stepped
// in a bare physics world with no game code (no brains, drag, buoyancy,
// springs, clock or camera).
//
// Counters: ms_per_sim_second for the dish and for the bare world, the share
// of the bare time the dish's own work adds (overhead_pct), and the share of
// one core the dish takes at 60 updates per second (core_share_pct: thread CPU
// time per simulated second, which at modifier 1 is one real second).
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "bench/support/shipped_content.h"
#include "bench/support/smoke.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "scene2d/polygon.h"
#include "scene2d/timekeeper.h"

namespace {

constexpr int kCreatures = 20;
constexpr int kParts = 10;
constexpr float kSide = 20.0f;
constexpr int kSimSeconds = 10;
constexpr int kStepsPerSecond = 60;

int32_t g_now = 0;
int32_t FakeNow() { return g_now; }

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Ref<c_Polygon> Square(float side) {
    const float h = side * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

struct Swimmer {
    Ref<c_Creature> creature;
    std::vector<Ref<c_Muscle>> muscles;
};

Swimmer MakeSwimmer(c_DishEngine& dish, float x, float y) {
    Swimmer s;
    s.creature = c_Creature::m_new(&dish);
    dish.p_AddCreature(s.creature);
    b2World* w = dish.m_physics->m_world.get();
    Ref<c_BranchPoly> prev;
    for (int i = 0; i < kParts; ++i) {
        auto part = c_BranchPoly::m_Create(w, b2Vec2(x + float(i) * kSide, y), 0.0f, {Square(kSide)}, nullptr, nullptr);
        if (!prev) {
            s.creature->p_AddBranch(part);
            s.creature->m_core = part.get();
        } else {
            part->p_SetParent2(prev.get(), false);
            s.creature->p_AddBranch(part);
            const b2Vec2 hinge(kSide * 0.5f, 0.0f);
            s.creature->p_AddJoint(
                dish.m_physics->p_RevolveSpringBodies(prev->m_body, part->m_body, &hinge, 2000.0f, 45.0f, 1.0f));
            if (i % 2 == 1) {
                Ref<c_Muscle> m = c_Muscle::m_new();
                m->p_Init15(s.creature->m_brain);
                m->p_CreateNeuron(90.0f);
                s.creature->p_AddMuscle(m);
                m->p_AddMotorUnit(prev->m_body, part->m_body, b2Vec2(kSide * 0.3f, -kSide * 0.5f),
                                  b2Vec2(-kSide * 0.3f, -kSide * 0.5f));
                s.muscles.push_back(m);
            }
        }
        prev = part;
    }
    return s;
}

void Stimulate(const Ref<c_Muscle>& m, float mv) {
    const Ref<c_Biobit>& n = m->m_neuron;
    if (!n) return;
    n->m_voltage = mv;
    if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 && n->m_compartment < n->m_cell->m_solver->m_count)
        n->m_cell->m_solver->m_voltage[n->m_compartment] = mv;
}

struct School {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    std::vector<Swimmer> swimmers;
    School() {
        for (int i = 0; i < kCreatures; ++i)
            swimmers.push_back(MakeSwimmer(*dish, float(i % 5) * 260.0f, float(i / 5) * 120.0f));
        dish->p_Update();  // brains set up their solvers
    }
};

void BM_DishTenSimulatedSecondsAtModifier1(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    c_TimeKeeper::m_clock = FakeNow;
    double cpu = 0.0;
    int64_t steps = 0, updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_now = 100000;
        c_TimeKeeper::m_Init(60);
        School school;
        c_DishEngine& dish = *school.dish;
        dish.m_live = true;
        state.ResumeTiming();
        const double start = ThreadCpu();
        int frame = 0;
        while (dish.m_stepsRun < kSimSeconds * kStepsPerSecond) {
            g_now += (frame % 3 == 2) ? 16 : 17;
            ++frame;
            c_TimeKeeper::m_Update();
            const float mv = (g_now / 250) % 2 ? 0.0f : -80.0f;
            for (const Swimmer& s : school.swimmers)
                for (const auto& m : s.muscles) Stimulate(m, mv);
            dish.p_Update();
        }
        cpu += ThreadCpu() - start;
        steps += dish.m_stepsRun;
        updates += frame;
    }
    c_TimeKeeper::m_clock = nullptr;
    const double perSimSecond = cpu / double(state.iterations()) / double(kSimSeconds);
    state.counters["ms_per_sim_second"] = perSimSecond * 1000.0;
    state.counters["core_share_pct"] = perSimSecond * 100.0;
    state.counters["steps"] = double(steps) / double(state.iterations());
    state.counters["updates"] = double(updates) / double(state.iterations());
}
BENCHMARK(BM_DishTenSimulatedSecondsAtModifier1)->Unit(benchmark::kMillisecond)->Iterations(vt_bench::Count(5));

// The same bodies and joints stepped by the physics library alone.
void BM_BareWorldTenSimulatedSeconds(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        School school;
        b2World& world = *school.dish->m_physics->m_world;
        world.SetContactListener(nullptr);
        world.SetDestructionListener(nullptr);
        // The dish keeps its swimmers awake by beating their muscles; here
        // nothing moves them, so sleeping is off to solve every body.
        world.SetAllowSleeping(false);
        state.ResumeTiming();
        const double start = ThreadCpu();
        for (int i = 0; i < kSimSeconds * kStepsPerSecond; ++i) world.Step(1.0f / 60.0f, 12, 3);
        cpu += ThreadCpu() - start;
        state.PauseTiming();
        world.SetDestructionListener(school.dish->m_physics.get());
        state.ResumeTiming();
    }
    const double perSimSecond = cpu / double(state.iterations()) / double(kSimSeconds);
    state.counters["ms_per_sim_second"] = perSimSecond * 1000.0;
}
BENCHMARK(BM_BareWorldTenSimulatedSeconds)->Unit(benchmark::kMillisecond)->Iterations(vt_bench::Count(5));

}  // namespace

namespace {

// The physics wrapper alone on the same bodies (water drag, buoyancy,
// springs, contacts, no brains and no dish update): splits the dish's extra
// time into the water physics and the rest.
void BM_PhysicsWrapperTenSimulatedSeconds(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        School school;
        c_PhysicsEngine& physics = *school.dish->m_physics;
        physics.m_world->SetAllowSleeping(false);
        state.ResumeTiming();
        const double start = ThreadCpu();
        for (int i = 0; i < kSimSeconds * kStepsPerSecond; ++i) physics.p_Update6(1.0f / 60.0f);
        cpu += ThreadCpu() - start;
    }
    const double perSimSecond = cpu / double(state.iterations()) / double(kSimSeconds);
    state.counters["ms_per_sim_second"] = perSimSecond * 1000.0;
}
BENCHMARK(BM_PhysicsWrapperTenSimulatedSeconds)->Unit(benchmark::kMillisecond)->Iterations(vt_bench::Count(5));

}  // namespace

namespace {

// The creatures' own steps alone (brains of three passes, muscles reading
// their motor cells), with the physics standing still.
void BM_CreatureStepsTenSimulatedSeconds(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        School school;
        state.ResumeTiming();
        const double start = ThreadCpu();
        for (int i = 0; i < kSimSeconds * kStepsPerSecond; ++i) {
            const float mv = (i / 15) % 2 ? 0.0f : -80.0f;
            for (const Swimmer& s : school.swimmers) {
                for (const auto& m : s.muscles) Stimulate(m, mv);
                s.creature->p_UpdateInTime(1.0f / 60.0f, false);
            }
        }
        cpu += ThreadCpu() - start;
    }
    const double perSimSecond = cpu / double(state.iterations()) / double(kSimSeconds);
    state.counters["ms_per_sim_second"] = perSimSecond * 1000.0;
}
BENCHMARK(BM_CreatureStepsTenSimulatedSeconds)->Unit(benchmark::kMillisecond)->Iterations(vt_bench::Count(5));

}  // namespace

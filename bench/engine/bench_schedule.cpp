// Cost of the main loop's scheduling logic for one pass (sleep decision and
// the due updates), on a fake clock so that nothing really sleeps.
#include <benchmark/benchmark.h>

#include "engine/host.h"

namespace {

class FakeClock : public HostLoopClock {
public:
    double now = 1.0;
    double Now() override { return now; }
    void Sleep(double seconds) override { now += seconds; }
};

// A pass whose updates keep up: sleep until due, then one update.
void BM_PassInStep(benchmark::State& state) {
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    FakeClock clock;
    int64_t updates = 0;
    for (auto _ : state) {
        schedule.SleepUntilDue(clock);
        updates += schedule.RunDue(clock, [&] { clock.now += 0.001; });
    }
    benchmark::DoNotOptimize(updates);
}
BENCHMARK(BM_PassInStep);

// A pass that is behind: four updates, then the backlog is dropped.
void BM_PassBehind(benchmark::State& state) {
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    FakeClock clock;
    int64_t updates = 0;
    for (auto _ : state) {
        schedule.SleepUntilDue(clock);
        updates += schedule.RunDue(clock, [&] { clock.now += 0.05; });
    }
    benchmark::DoNotOptimize(updates);
}
BENCHMARK(BM_PassBehind);

}  // namespace

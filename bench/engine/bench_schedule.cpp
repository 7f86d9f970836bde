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

// One pass at 60 updates per second whose updates each cost the argument in
// microseconds: 1000 keeps up (sleep until due, then one update); 50000 is
// behind (four updates, then the backlog is dropped).
void BM_Pass(benchmark::State& state) {
    const double cost = static_cast<double>(state.range(0)) * 1e-6;
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    FakeClock clock;
    int64_t updates = 0;
    for (auto _ : state) {
        schedule.SleepUntilDue(clock);
        updates += schedule.RunDue(clock, [&] { clock.now += cost; });
    }
    benchmark::DoNotOptimize(updates);
    state.counters["updates_per_pass"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Pass)->ArgName("update_us")->Arg(1000)->Arg(50000);

}  // namespace

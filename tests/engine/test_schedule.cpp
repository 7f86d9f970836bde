// The main loop's update schedule on a fake clock: sleeping until the next
// update is due, at most four updates per pass, the backlog dropped after the
// fourth, and rate changes from inside an update.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/host.h"
#include "tests/support/param_names.h"

namespace {

class FakeClock : public HostLoopClock {
public:
    double now = 100.0;
    std::vector<double> sleeps;
    double Now() override { return now; }
    void Sleep(double seconds) override {
        sleeps.push_back(seconds);
        now += seconds;
    }
};

// Runs passes of the loop (render, sleep, events, due updates) on the fake
// clock; every update costs the next entry of costs (in update periods, the
// last entry repeating) and the render of a pass costs renderCost periods.
struct PassLog {
    std::vector<int32_t> updatesPerPass;
    std::vector<bool> slept;
};

PassLog runPasses(HostUpdateSchedule& schedule, FakeClock& clock, std::vector<double> costs, int passes,
                  double renderCost = 0) {
    PassLog log;
    size_t next = 0;
    const double period = schedule.updatePeriod;
    for (int p = 0; p < passes; ++p) {
        clock.now += renderCost * period;
        size_t before = clock.sleeps.size();
        schedule.SleepUntilDue(clock);
        log.slept.push_back(clock.sleeps.size() > before);
        int32_t n = schedule.RunDue(clock, [&] {
            double cost = costs[std::min(next, costs.size() - 1)];
            ++next;
            clock.now += cost * period;
        });
        log.updatesPerPass.push_back(n);
    }
    return log;
}

struct ScheduleCase {
    const char* name;
    std::vector<double> costs;  // per update, in periods; the last repeats
    int passes;
    std::vector<int32_t> updatesPerPass;
};

// Printed in failure messages and test listings.
inline void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

class ScheduleTable : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTable, UpdateCostsGiveUpdatesPerPass) {
    const ScheduleCase& c = GetParam();
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    FakeClock clock;
    PassLog log = runPasses(schedule, clock, c.costs, c.passes);
    EXPECT_EQ(log.updatesPerPass, c.updatesPerPass);
}

INSTANTIATE_TEST_SUITE_P(Costs, ScheduleTable,
                         ::testing::Values(
                             // Fast updates: one update per pass.
                             ScheduleCase{"fast", {0.1}, 5, {1, 1, 1, 1, 1}},
                             // One update of three periods: the same pass catches up with three
                             // more, four in all, then the schedule is back in step.
                             ScheduleCase{"one_slow_update", {0.1, 3.0, 0.1}, 4, {1, 4, 1, 1}},
                             // A stall of a whole second: four updates, backlog dropped, the next
                             // pass starts a fresh schedule.
                             ScheduleCase{"stall", {0.1, 60.0, 0.1}, 4, {1, 4, 1, 1}},
                             // Updates that always take two periods: every pass runs four and
                             // drops the rest.
                             ScheduleCase{"always_slow", {2.0}, 3, {4, 4, 4}},
                             // Updates of exactly one period never get ahead of the clock: every
                             // pass runs four and drops the backlog.
                             ScheduleCase{"exact", {1.0}, 2, {4, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Schedule, SleepsUntilTheNextUpdateIsDue) {
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(50);
    FakeClock clock;
    PassLog log = runPasses(schedule, clock, {0.25}, 3);
    // The first pass has nothing scheduled yet; later ones sleep the rest of
    // the period: 0.75 of 20 ms.
    EXPECT_EQ(log.slept, (std::vector<bool>{false, true, true}));
    ASSERT_EQ(clock.sleeps.size(), 2u);
    EXPECT_NEAR(clock.sleeps[0], 0.015, 1e-9);
    EXPECT_NEAR(clock.sleeps[1], 0.015, 1e-9);
}

TEST(Schedule, AfterDroppingTheBacklogTheNextPassDoesNotSleep) {
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    FakeClock clock;
    PassLog log = runPasses(schedule, clock, {0.1, 60.0, 0.1}, 4);
    EXPECT_EQ(log.updatesPerPass[1], 4);
    EXPECT_FALSE(log.slept[2]);
    EXPECT_TRUE(log.slept[3]);
}

TEST(Schedule, RateZeroRunsOneUnpacedUpdatePerPass) {
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(0);
    FakeClock clock;
    PassLog log = runPasses(schedule, clock, {5.0}, 3);
    EXPECT_EQ(log.updatesPerPass, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(Schedule, ChangingTheRateInsideAnUpdateEndsTheCatchUp) {
    HostUpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    FakeClock clock;
    int calls = 0;
    // Behind by a lot; the second update switches to 30 per second.
    schedule.nextUpdate = clock.now - 1.0;
    int32_t n = schedule.RunDue(clock, [&] {
        if (++calls == 2) schedule.SetUpdateRate(30);
    });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(schedule.nextUpdate, 0);
    // The next pass starts a fresh schedule at the new period.
    n = schedule.RunDue(clock, [&] { clock.now += 0.001; });
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(schedule.nextUpdate - clock.now, 1.0 / 30 - 0.001, 1e-9);
}

}  // namespace

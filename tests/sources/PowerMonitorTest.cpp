/*
 * Checks how power readings turn into reports, with a fake source whose snapshot the tests replace
 * before calling notify. The monitor remembers the last known state of external power and reports
 * only when that changes, adding battery percent and charging as they are at that moment. The last
 * test covers the conversion of a snapshot by itself.
 */
#include "sources/PowerMonitor.h"
#include "support/FakePowerSource.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

using Report = std::tuple<bool, std::optional<int>, std::optional<bool>>;

// The defaults describe a battery at 50 percent that is not charging. An empty first argument
// means that the state of external power is unknown.
PowerSnapshot snap(std::optional<bool> ac, std::optional<double> current = 50, std::optional<double> max = 100,
                   std::optional<bool> charging = false) {
    return PowerSnapshot{ac, PowerSnapshot::Battery{current, max, charging}};
}

struct Power {
    FakePowerSource* source;
    PowerMonitor monitor;
    std::vector<Report> reports;
    Power() : Power(std::make_unique<FakePowerSource>()) {}
    // Takes the pointer before the source is moved away; source has to stay declared before
    // monitor for this.
    explicit Power(std::unique_ptr<FakePowerSource> s) : source(s.get()), monitor(std::move(s)) {
        monitor.onChange = [this](bool ac, std::optional<int> p, std::optional<bool> c) { reports.push_back({ac, p, c}); };
    }
};

} // namespace

// The state at start is known here, so it serves as the base for comparison and is not reported.
// The rise from 41 to 45 percent passes silently and only shows in the next report.
TEST(PowerMonitor, ReportsEachChangeOfExternalPowerOnly) {
    Power p;
    p.source->snapshot = snap(false, 40);
    p.monitor.start();
    EXPECT_TRUE(p.monitor.isRunning());
    p.source->notify(); // nothing changed
    p.source->snapshot = snap(true, 41, 100, true);
    p.source->notify();
    p.source->snapshot = snap(true, 45, 100, true); // battery level alone
    p.source->notify();
    p.source->snapshot = snap(false, 45, 100, false);
    p.source->notify();
    EXPECT_EQ(p.reports, (std::vector<Report>{{true, 41, true}, {false, 45, false}}));
}

// With no base from the start, the first known state counts as a change. A snapshot with a battery
// but unknown external power does not set one.
TEST(PowerMonitor, UnknownStateAtStartReportsTheFirstKnownOneAndUnknownReadsAreIgnored) {
    Power p;
    p.monitor.start(); // no snapshot
    p.source->snapshot = snap(std::nullopt);
    p.source->notify();
    EXPECT_TRUE(p.reports.empty());
    p.source->snapshot = snap(true);
    p.source->notify();
    EXPECT_EQ(p.reports.size(), 1u);
}

TEST(PowerMonitor, StopSilencesAndAFailedSourceNeverReports) {
    Power p;
    p.source->snapshot = snap(false);
    p.monitor.start();
    p.monitor.stop();
    EXPECT_FALSE(p.source->watching());
    p.source->snapshot = snap(true);
    p.source->notify();
    EXPECT_TRUE(p.reports.empty());

    Power failed;
    // With a source that can't be watched, start leaves the monitor not running.
    failed.source->canWatch = false;
    failed.monitor.start();
    EXPECT_FALSE(failed.monitor.isRunning());
}

TEST(PowerMonitor, BatteryPercentAndCharging) {
    struct Case {
        const char* name;
        std::optional<PowerSnapshot> snapshot;
        PowerMonitor::State state;
    };
    // The percentage is current divided by maximum, whatever the unit: 41,230,000 of 52,000,000 is
    // 79.3 and gives 79, while 100 of 95 is cut to 100. A missing value or a maximum of 0 leaves
    // it empty, without touching external power or charging.
    const std::vector<Case> cases{
        {"no snapshot", std::nullopt, {}},
        {"halves round away from zero", snap(true, 67.5, 100, true), {true, 68, true}},
        {"over full is clamped", snap(true, 100, 95, false), {true, 100, false}},
        {"no maximum", snap(false, 50, std::nullopt, false), {false, std::nullopt, false}},
        {"maximum 0", snap(false, 50, 0, std::nullopt), {false, std::nullopt, std::nullopt}},
        {"no current", snap(false, std::nullopt, 100, true), {false, std::nullopt, true}},
        {"energy units", snap(true, 41'230'000, 52'000'000, true), {true, 79, true}},
        {"no battery", PowerSnapshot{true, std::nullopt}, {true, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PowerMonitor::stateOf(c.snapshot), c.state);
    }
}

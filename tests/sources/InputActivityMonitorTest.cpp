/*
 * Runs the input monitor on simulated time with a fake input source, so that presses and polls
 * fall on exact moments. The monitor polls every 2 s, works out from the idle times when the last
 * input happened, and reports it with a device label if it is new. The tests set idle times or
 * send events, advance the scheduler and compare the collected reports. A poll that falls due
 * during an advance runs before whatever the test does next, so the order of these calls decides
 * what a poll sees.
 */
#include "sources/InputActivityMonitor.h"
#include "support/FakeInputSource.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

using Report = std::tuple<DeviceKind, QString, Date>;

// The flag after the id is true for a keyboard and false for a pointer, as in the label table
// below. The last field, whether the device is built in, stays unknown.
InputDevice keyboard(const QString& id, std::optional<QString> product = std::nullopt,
                     std::optional<QString> transport = std::nullopt) {
    return InputDevice{id, true, std::move(product), std::move(transport), std::nullopt};
}

// The monitor is declared after the clock and scheduler it is given, so it is destroyed before
// them.
struct Input {
    ManualClock clock;
    ManualScheduler sched{clock};
    FakeInputSource* source;
    InputActivityMonitor monitor;
    std::vector<Report> reports;
    Input() : Input(std::make_unique<FakeInputSource>(clock)) {}
    // The raw pointer is taken before the source is moved into the monitor. This works because
    // source is declared before monitor, and members are initialised in order of declaration.
    explicit Input(std::unique_ptr<FakeInputSource> s) : source(s.get()), monitor(std::move(s), clock, sched) {
        monitor.onActivity = [this](DeviceKind k, const QString& l, Date at) { reports.push_back({k, l, at}); };
    }
    // A press with no device noted. A test that expects a product name in the label calls
    // source->input first.
    void key() { source->event(InputEventType::keyDown); }
    std::vector<QString> labels() const {
        std::vector<QString> out;
        for (const auto& r : reports) out.push_back(std::get<1>(r));
        return out;
    }
};

} // namespace

TEST(InputActivityMonitor, KeyPressesHalfASecondApartGiveOneReportPerPollWithTheLatestTime) {
    Input in;
    in.monitor.start();
    const Date t0 = in.clock.now();
    for (int i = 1; i <= 20; ++i) { // presses at 0.5, 1.0, ... 10.0 s
        in.sched.advance(0.5);
        in.key();
    }
    // The polls at 2, 4, 6, 8 and 10 s each find newer presses, and the several presses between
    // two polls share one report.
    ASSERT_EQ(in.reports.size(), 5u);
    for (std::size_t i = 0; i < in.reports.size(); ++i) {
        EXPECT_EQ(std::get<0>(in.reports[i]), DeviceKind::keyboard);
        EXPECT_EQ(std::get<1>(in.reports[i]), QStringLiteral("Keyboard"));
        // The poll at 2 s runs before the press at 2 s: it sees the one at 1.5 s.
        EXPECT_EQ(std::get<2>(in.reports[i]), t0 + seconds(1.5 + 2.0 * double(i)));
    }
}

TEST(InputActivityMonitor, NothingNewGivesNoReport) {
    Input in;
    in.monitor.start();
    in.sched.advance(1.0);
    in.key();
    // The polls up to 10 s all find the same press at 1 s. The growing idle time must not be taken
    // for new input.
    in.sched.advance(9.0);
    EXPECT_EQ(in.reports.size(), 1u);
}

// Input just after the last reported one is not reported again. The two rows put the limit between
// 0.03 and 0.06 s.
TEST(InputActivityMonitor, MinimumGapAfterTheLastReport) {
    for (const auto& [gap, reported] : {std::pair{0.03, false}, std::pair{0.06, true}}) {
        SCOPED_TRACE(gap);
        Input in;
        in.monitor.start();
        in.source->idle[InputEventType::keyDown] = 0.5;
        in.sched.advance(2.0); // reports the input at 1.5 s
        ASSERT_EQ(in.reports.size(), 1u);
        // Chosen so that the poll at 4 s arrives at 1.5 s plus the gap: with 0.03 the idle time is
        // 2.47 s and the input lies at 1.53 s.
        in.source->idle[InputEventType::keyDown] = 4.0 - (1.5 + gap);
        in.sched.advance(2.0);
        EXPECT_EQ(in.reports.size(), reported ? 2u : 1u);
    }
}

TEST(InputActivityMonitor, InputBeforeStartIsNeverReported) {
    Input in;
    in.key(); // 10 ms before the start
    in.clock.advance(seconds(0.01));
    in.monitor.start();
    // The first poll comes 2 s after the start, so an idle time of 2.0 s points to the very moment
    // of starting. The key press, 10 ms older, must stay out, which is why the single report is a
    // pointer one.
    in.source->idle[InputEventType::scrollWheel] = 2.0; // exactly at the start: reported
    in.sched.advance(2.0);
    ASSERT_EQ(in.reports.size(), 1u);
    EXPECT_EQ(std::get<0>(in.reports[0]), DeviceKind::pointer);
    EXPECT_EQ(std::get<1>(in.reports[0]), QStringLiteral("Mouse or trackpad"));
}

TEST(InputActivityMonitor, PointerUsesTheMostRecentOfItsEventTypesAndIgnoresNonFiniteIdle) {
    Input in;
    const Date t0 = in.clock.now();
    in.monitor.start();
    in.source->idle[InputEventType::mouseMoved] = 0.9;
    in.source->idle[InputEventType::otherMouseDragged] = 0.2;
    in.source->idle[InputEventType::keyDown] = std::numeric_limits<double>::quiet_NaN();
    in.sched.advance(2.0);
    ASSERT_EQ(in.reports.size(), 1u);
    // The smallest idle time wins: 0.2 s before the poll at 2 s is 1.8 s, while 0.9 s would give
    // 1.1 s. The NaN for the keyboard leads to no report.
    EXPECT_EQ(std::get<2>(in.reports[0]), t0 + seconds(1.8));
}

// A device lends its name only to a press close to its own last input. Otherwise the report falls
// back to the plain "Keyboard".
TEST(InputActivityMonitor, LabelsFollowTheDeviceThatTypedWithinTheWindow) {
    Input in;
    in.monitor.start();
    const InputDevice a = keyboard("a", QStringLiteral("Alpha Keys"), QStringLiteral("USB"));
    const InputDevice b = keyboard("b", QStringLiteral("Beta Board"), QStringLiteral("Bluetooth Low Energy"));
    in.sched.advance(0.5);
    in.source->input(a);
    in.key();
    in.sched.advance(2.5); // poll at 2 s; now 3 s
    in.source->input(b);
    in.key();
    in.sched.advance(2.0); // poll at 4 s; now 5 s
    in.key();              // a press whose device was not noted: b typed 2 s earlier
    in.sched.advance(1.0); // poll at 6 s
    EXPECT_EQ(in.labels(), (std::vector<QString>{QStringLiteral("Alpha Keys · USB"), QStringLiteral("Beta Board · Bluetooth"),
                                                 QStringLiteral("Keyboard")}));
}

TEST(InputActivityMonitor, ABusyDeviceUpdatesItsTimeAtMostFourTimesASecond) {
    // Both presses come at 0.85 s. Noted at 0 s, the device is 0.85 s old and too old to give its
    // name; moved to 0.3 s, it is 0.55 s old and still does.
    for (const auto& [second, label] : {std::pair{0.2, "Keyboard"}, std::pair{0.3, "Alpha"}}) {
        SCOPED_TRACE(second);
        Input in;
        in.monitor.start();
        const InputDevice a = keyboard("a", QStringLiteral("Alpha"));
        in.source->input(a); // noted at 0 s
        in.sched.advance(second);
        in.source->input(a); // before 0.25 s: kept at 0 s; after: moved to 0.3 s
        in.sched.advance(0.85 - second);
        in.key(); // at 0.85 s
        in.sched.advance(2.0);
        EXPECT_EQ(in.labels(), std::vector<QString>{QString::fromUtf8(label)});
    }
}

TEST(InputActivityMonitor, WithoutAccessPollsWithFallbackLabelsAndARestartDecidesAgain) {
    Input in;
    in.source->access = false;
    in.monitor.start();
    EXPECT_FALSE(in.monitor.watchesDevices());
    EXPECT_FALSE(in.source->hasHandler());
    // The source is opened even without access: idle times are still polled, and only the device
    // names are lost.
    EXPECT_TRUE(in.source->isOpen);
    in.sched.advance(1.0);
    in.source->input(keyboard("a", QStringLiteral("Alpha")));
    in.key();
    in.sched.advance(1.0);
    EXPECT_EQ(in.labels(), std::vector<QString>{QStringLiteral("Keyboard")});

    in.source->access = true;
    // Started again without a stop in between, the monitor asks for access anew and now installs
    // its handler.
    in.monitor.start();
    EXPECT_TRUE(in.monitor.watchesDevices());
    EXPECT_TRUE(in.source->hasHandler());
    in.monitor.stop();
    EXPECT_FALSE(in.source->isOpen);
    EXPECT_EQ(in.sched.pendingCount(), 0u);
}

TEST(InputActivityMonitor, LabelTable) {
    struct Case {
        InputDevice device;
        DeviceKind kind;
        const char* label;
    };
    // A built-in flag wins over the product name. SPI or I2C makes a pointer built in even where
    // the flag says false, but a keyboard on spi stays external and keeps the transport as
    // written. Product names are trimmed, blank ones count as missing, and any spelling of
    // Bluetooth here is shortened to "Bluetooth".
    const std::vector<Case> cases{
        {{"1", true, QStringLiteral("Internal Keyboard"), std::nullopt, true}, DeviceKind::keyboard, "Built-in keyboard"},
        {{"2", false, QStringLiteral("Pad"), QStringLiteral("SPI"), std::nullopt}, DeviceKind::pointer, "Built-in trackpad"},
        {{"3", false, std::nullopt, QStringLiteral("I2C"), false}, DeviceKind::pointer, "Built-in trackpad"},
        {{"4", true, QStringLiteral(" Magic Keys\n"), QStringLiteral("Bluetooth"), false}, DeviceKind::keyboard, "Magic Keys · Bluetooth"},
        {{"5", false, std::nullopt, QStringLiteral("USB"), std::nullopt}, DeviceKind::pointer, "External mouse · USB"},
        {{"6", true, std::nullopt, std::nullopt, std::nullopt}, DeviceKind::keyboard, "External keyboard"},
        {{"7", true, QStringLiteral("   "), std::nullopt, std::nullopt}, DeviceKind::keyboard, "External keyboard"},
        {{"8", false, QStringLiteral(" \t"), std::nullopt, std::nullopt}, DeviceKind::pointer, "External mouse"},
        {{"9", false, QStringLiteral("Mouse"), QStringLiteral("bluetooth low energy"), std::nullopt}, DeviceKind::pointer, "Mouse · Bluetooth"},
        {{"10", true, QStringLiteral("Keys"), QStringLiteral("spi"), std::nullopt}, DeviceKind::keyboard, "Keys · spi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.id.toStdString());
        EXPECT_EQ(InputActivityMonitor::label(c.device, c.kind), QString::fromUtf8(c.label));
    }
}

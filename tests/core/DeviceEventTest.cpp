// Device event texts: power, input titles, and the history entry they make.
#include "core/DeviceEvent.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DeviceEvent, PowerTexts) {
    struct Case {
        bool ac;
        // Absent drops both the number and its separator, while 0 is a real reading and still
        // shows as "0%".
        std::optional<int> percent;
        // Matters only on external power, where true gives "Charging" and false or absent both
        // give "On external power". On battery it has no effect: 80 with true or false reads "On
        // battery · 80%".
        std::optional<bool> charging;
        DeviceEvent expected;
    } cases[] = {
        {true, 42, true, {DeviceKind::powerIn, "External power connected", "Charging \u00B7 42%"}},
        {true, 100, false, {DeviceKind::powerIn, "External power connected", "On external power \u00B7 100%"}},
        {true, std::nullopt, std::nullopt, {DeviceKind::powerIn, "External power connected", "On external power"}},
        {true, 0, std::nullopt, {DeviceKind::powerIn, "External power connected", "On external power \u00B7 0%"}},
        {false, 80, false, {DeviceKind::powerOut, "External power disconnected", "On battery \u00B7 80%"}},
        {false, 80, true, {DeviceKind::powerOut, "External power disconnected", "On battery \u00B7 80%"}},
        {false, std::nullopt, std::nullopt, {DeviceKind::powerOut, "External power disconnected", "On battery"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceEvent::power(c.ac, c.percent, c.charging), c.expected) << c.expected.detail.toStdString();
}

// The kind decides before the label, so "Trackpad keyboard" stays a keyboard. A pointer label is
// first compared exactly with the generic one, then searched for "trackpad" in any case; without a
// match it counts as a mouse.
TEST(DeviceEvent, InputTitles) {
    struct Case {
        DeviceKind kind;
        const char* label;
        const char* title;
    } cases[] = {
        {DeviceKind::keyboard, "Built-in keyboard", "Keyboard used"},
        {DeviceKind::keyboard, "Trackpad keyboard", "Keyboard used"},
        {DeviceKind::pointer, "Mouse or trackpad", "Mouse or trackpad used"},
        {DeviceKind::pointer, "Built-in trackpad", "Trackpad used"},
        {DeviceKind::pointer, "Magic TrackPad 2", "Trackpad used"},
        {DeviceKind::pointer, "mouse or trackpad", "Trackpad used"}, // only the exact generic label is generic
        {DeviceKind::pointer, "Logitech MX Master", "Mouse used"},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceEvent::inputTitle(c.kind, c.label), c.title) << c.label;
}

TEST(DeviceEvent, RecordsAFinishedAwayEvent) {
    const Date t = Date(std::chrono::seconds(1'700'000'000));
    const WatchEvent e = DeviceEvent{DeviceKind::lid, "Lid opened", "Angle 95\u00B0"}.record(t);
    // EventStore ends and removes entries by id, so a null one could not single out this entry.
    EXPECT_FALSE(e.id.isNull());
    EXPECT_EQ(e.device, DeviceKind::lid);
    EXPECT_EQ(e.title, "Lid opened");
    EXPECT_EQ(e.detail, "Angle 95\u00B0");
    EXPECT_EQ(e.start, t);
    // An end equal to the start makes the entry finished at once, so clearing or pruning the
    // history can drop it, unlike a live one.
    EXPECT_EQ(e.end, t);
    EXPECT_TRUE(e.whileAway);
    // An optional tests true when it holds a value, so even a present false in interrupted would
    // fail here.
    EXPECT_FALSE(e.firstTime || e.sensor || e.bundleID || e.appName || e.interrupted || e.captureFile);
}

} // namespace
} // namespace kv

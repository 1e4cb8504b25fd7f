// The rules the main and away panels paint from: sizes, the status table, the update banner, the
// recent list and the away summary's split and texts.
#include "PanelViewRig.h"

#include "kit/Theme.h"
#include "core/Fmt.h"
#include "shell/AwaySummary.h"
#include "shell/MonitorStatusLook.h"
#include "shell/PanelMeasures.h"
#include "shell/LiveRow.h"
#include "shell/NotchPrimaryPillStyle.h"
#include "shell/RecentActivity.h"
#include "shell/SensorTile.h"

#include <QFontMetricsF>

#include <cmath>
#include "shell/UpdateBanner.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using M = UpdateManager;
using K = UpdateBanner::Kind;

TEST(MainPanelRules, WidthAndLayoutFollowTheScreen) {
    // The main panel takes the width on offer up to 748. The wide layout begins at 640 inclusive,
    // so 639 is the last narrow width.
    struct Case { qreal maxWidth, width; bool wide; } cases[] = {
        {1000, 748, true}, {700, 700, true}, {639, 639, false}, {640, 640, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(MainPanelMeasures::width(c.maxWidth), c.width) << c.maxWidth;
        EXPECT_EQ(MainPanelMeasures::isWide(c.maxWidth), c.wide) << c.maxWidth;
    }
    EXPECT_EQ(AwayPanelMeasures::width(1000), 520);
    EXPECT_EQ(AwayPanelMeasures::width(500), 500);
}

TEST(MainPanelRules, BodyLimitsOfBothPanels) {
    struct Case { qreal maxHeight, topInset, main, away; } cases[] = {
        {520, 0, 406, 382},
        {300, 38, 160, 160}, // max(226, 220) - 78 = 148, raised to 160
        {200, 0, 180, 160},  // the 220 floor comes before the inset and header
        {900, 24, 762, 738},
    };
    for (const Case& c : cases) {
        // The main values work out as the height less 74, at least 220, then less the inset and
        // 40, and at least 160. For 520 that is 446 - 40 = 406, and for 900 with an inset of 24 it
        // is 826 - 24 - 40 = 762.
        EXPECT_EQ(MainPanelMeasures::maxBodyHeight(c.maxHeight, c.topInset), c.main) << c.maxHeight << "/" << c.topInset;
        // 24 less than the main panel's limit until the floor of 160 takes over: at height 200 it
        // would be 180 - 24 = 156, raised to 160.
        EXPECT_EQ(AwayPanelMeasures::maxBodyHeight(c.maxHeight, c.topInset), c.away) << c.maxHeight << "/" << c.topInset;
    }
}

TEST(MainPanelRules, StatusTable) {
    using S = AppModel::MonitorStatus;
    struct Case { S status; const char* text; QColor dot; const char* detail; } cases[] = {
        {S::waiting, "Waiting for the system", Theme::attention(), "Waiting for the next system activity report."},
        {S::reporting, "Monitoring", Theme::vellin(), nullptr},
        {S::reconnecting, "Reconnecting", Theme::attention(), "Reconnecting to the system activity feed."},
        {S::limited, "Limited visibility", Theme::attention(),
         "The last system report was unreadable. Current sensor use is unknown."},
    };
    for (const Case& c : cases) {
        const MonitorStatusLook look = MonitorStatusLook::of(c.status);
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
        EXPECT_EQ(look.dot, c.dot) << c.text;
        // A null text in the table stands for no detail at all, which is not the same as an empty
        // one; only the reporting state has none.
        EXPECT_EQ(look.detail, c.detail ? std::optional(QString::fromUtf8(c.detail)) : std::nullopt) << c.text;
    }
}

TEST(MainPanelRules, BannerPerUpdaterState) {
    const M::Release r{QStringLiteral("2.1.0"), 1000};
    // The flag matters to the available state: with false its banner goes away, while downloading,
    // verifying and installing give theirs even so. An expected {} is the default banner, the
    // result for states with nothing to show. Verifying and installing share one kind, so the step
    // from one to the other does not change the banner.
    struct Case { const char* name; M::State state; bool show; UpdateBanner banner; } cases[] = {
        {"available", M::Available{r}, true, {K::available, "2.1.0", 0}},
        {"available but dismissed", M::Available{r}, false, {}},
        {"downloading", M::Downloading{r, 0.125}, false, {K::downloading, "2.1.0", 13}},
        {"verifying", M::Verifying{r}, false, {K::installing, "2.1.0", 0}},
        {"installing", M::Installing{r}, false, {K::installing, "2.1.0", 0}},
        {"manual install", M::ManualInstallOpened{r}, false, {}},
        {"up to date", M::UpToDate{Date{}}, false, {}},
        {"error", M::Error{QStringLiteral("Nope.")}, false, {}},
        {"idle", M::Idle{}, false, {}},
        {"checking", M::Checking{}, false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateBanner::of(c.state, c.show), c.banner) << c.name;

    EXPECT_EQ((UpdateBanner{K::available, "2.1.0", 0}.text()), "Kestravine 2.1.0 is available");
    EXPECT_EQ((UpdateBanner{K::downloading, "2.1.0", 13}.text()), "Downloading 2.1.0\u2026 13%");
    EXPECT_EQ((UpdateBanner{K::installing, "2.1.0", 0}.text()), "Verifying and installing Kestravine 2.1.0\u2026");
    // A version holding a placeholder is shown as written.
    EXPECT_EQ((UpdateBanner{K::downloading, "2.%2", 5}.text()), "Downloading 2.%2\u2026 5%");
}

TEST(MainPanelRules, PercentRoundsHalvesAwayFromZero) {
    // The fraction is scaled to 100 first and then rounded: 0.005 becomes 0.5 and gives 1, 0.994
    // becomes 99.4 and gives 99. From 0.995 on the text says 100% although the download is not
    // complete.
    struct Case { double progress; int percent; } cases[] = {
        {0.004, 0}, {0.005, 1}, {0.125, 13}, {0.994, 99}, {0.995, 100}, {1.0, 100}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(UpdateBanner::percentOf(c.progress), c.percent) << c.progress;
}

TEST(MainPanelRules, DismissRecordsTheVersionOfAnyStateCarryingARelease) {
    const M::Release r{QStringLiteral("3.0"), 1};
    const std::optional<QString> v = QStringLiteral("3.0");
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Available{r}), v);
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Downloading{r, 0.5}), v);
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Verifying{r}), v);
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Installing{r}), v);
    // This state has no banner of its own, yet it still carries a release and so gives a version
    // to record.
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::ManualInstallOpened{r}), v);
    // States without a release give no version, so a caller has to handle the empty result.
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Idle{}), std::nullopt);
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Checking{}), std::nullopt);
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::Error{"x"}), std::nullopt);
    EXPECT_EQ(UpdateBanner::versionToDismiss(M::UpToDate{Date{}}), std::nullopt);
}

TEST(MainPanelRules, TileTitleShrinksToEightTenthsBeforeItIsCut) {
    const QString title = SensorTile::title(Sensor::screen);
    const int full = Theme::labelStrong().pixelSize();
    // The width the title takes at full size; the cases below offer all of it, nine tenths of it
    // and next to nothing.
    const qreal natural = QFontMetricsF(Theme::labelStrong()).horizontalAdvance(title);
    EXPECT_EQ(SensorTile::titleFont(title, natural).pixelSize(), full);
    // Rounded down, so that the shrunk title does not come out wider than the space. With a full
    // size of 16, say, 14.4 becomes 14.
    EXPECT_EQ(SensorTile::titleFont(title, natural * 0.9).pixelSize(), int(std::floor(full * 0.9)));
    // The lower bound is rounded up, so the size never falls under eight tenths: with 16, 12.8
    // becomes 13. In a width of 10 the title is then cut, not shrunk further.
    EXPECT_EQ(SensorTile::titleFont(title, 10).pixelSize(), int(std::ceil(full * 0.8)));
    // With no use given, the flag decides the text: the absence is stated as a fact only when it
    // is true, and is otherwise left open.
    EXPECT_EQ(SensorTile::subtitle(std::nullopt, true), "No use reported");
    EXPECT_EQ(SensorTile::subtitle(std::nullopt, false), "Unknown");
}

TEST(MainPanelRules, PrimaryPillDimsWhilePressedAndHovered) {
    EXPECT_EQ(NotchPrimaryPillStyle::fill(false, false), Theme::brandPrimary());
    // The tolerance is tighter than an 8-bit alpha allows: 0.92 would be stored as 235/255 =
    // 0.9216, which is off by more than 0.001. The factor has to be applied as a fraction.
    EXPECT_NEAR(NotchPrimaryPillStyle::fill(false, true).alphaF(), 0.92, 1e-3);
    // The first flag outweighs the second: the result is 0.8 with or without it, and the two
    // factors are not multiplied.
    EXPECT_NEAR(NotchPrimaryPillStyle::fill(true, true).alphaF(), 0.8, 1e-3);
    EXPECT_NEAR(NotchPrimaryPillStyle::fill(true, false).alphaF(), 0.8, 1e-3);
    // 12 beside and 5 above and below the label, never lower than 26.
    EXPECT_EQ(NotchPrimaryPillStyle::sizeFor(QSizeF(40, 10)), QSizeF(64, 26));
    // Over the minimum the padding decides: 20 + 2 * 5 = 30. A label 10 high would come to 20 and
    // is raised to 26.
    EXPECT_EQ(NotchPrimaryPillStyle::sizeFor(QSizeF(40, 20)), QSizeF(64, 30));
}

TEST(MainPanelRules, LiveClockCountsWholeSecondsFromTheEarliestStart) {
    const Date start = Date(std::chrono::seconds(1'000'000));
    // Parts of a second are dropped, not rounded, so 59.9 stays at 0:59. Hours appear only when
    // needed, and the minutes then take two digits: 3725 = 3600 + 2 * 60 + 5. A start in the
    // future is held at zero.
    struct Case { double seconds; const char* text; } cases[] = {
        {0, "0:00"}, {59.9, "0:59"}, {60, "1:00"}, {3725, "1:02:05"}, {-5, "0:00"}};
    for (const Case& c : cases) EXPECT_EQ(LiveRow::elapsed(start, start + kv::seconds(c.seconds)), c.text) << c.seconds;
}

class RecentListTest : public ::testing::Test {
protected:
    test::PanelViewRig rig;
    // pick() returns pointers into the list it is given, so they are good only while that list
    // lives. The names are copied out here, which lets the tests pass temporary lists. An event
    // without an app name must have a title.
    QStringList names(const QList<WatchEvent>& history) {
        QStringList out;
        for (const WatchEvent* e : RecentActivity::pick(history)) out << (e->appName ? *e->appName : *e->title);
        return out;
    }
};

TEST_F(RecentListTest, KeepsFinishedSessionsAndCapturesNewestFirstStoppingAtThree) {
    // Newest first: two live sessions, a lid event, a finished camera session, a screenshot and two
    // more finished sessions.
    const QList<WatchEvent> history{
        rig.event(1, Sensor::mic, std::nullopt, std::nullopt, "LiveMic"),
        rig.event(2, Sensor::camera, std::nullopt, std::nullopt, "LiveCam"),
        rig.event(3, std::nullopt, DeviceKind::lid, 0, "Lid closed"),
        rig.event(4, Sensor::camera, std::nullopt, 1, "Camera app"),
        rig.event(5, std::nullopt, DeviceKind::screenshot, 0, "Screenshot"),
        rig.event(6, Sensor::mic, std::nullopt, 1, "Next session"),
        rig.event(7, Sensor::location, std::nullopt, 1, "Older session"),
    };
    // The two sessions without an end are passed over, and so is the lid event, which is no
    // capture. The next three fill the list, so "Older session" is left out although it qualifies.
    EXPECT_EQ(names(history), (QStringList{"Camera app", "Screenshot", "Next session"}));
    // The history is const, so indexing it cannot detach the QList and move its elements; the
    // addresses stay comparable.
    EXPECT_EQ(RecentActivity::pick(history).front(), &history[3]) << "points into the history, copies nothing";
}

TEST_F(RecentListTest, EmptyWhenNothingQualifies) {
    EXPECT_TRUE(names({}).isEmpty());
    // A session without an end is still live, and an ended device event does not count unless it
    // is a capture.
    EXPECT_TRUE(names({rig.event(1, Sensor::mic, std::nullopt, std::nullopt, "Live"),
                       rig.event(2, std::nullopt, DeviceKind::keyboard, 5, "Keyboard"),
                       rig.event(3, std::nullopt, DeviceKind::usb, 0, "Drive")})
                    .isEmpty());
    // A recording file counts like a screenshot.
    EXPECT_EQ(names({rig.event(1, std::nullopt, DeviceKind::screenRecordingFile, 0, "Recording")}),
              QStringList{"Recording"});
}

TEST_F(RecentListTest, AwaySplitKeepsOrderAndPutsCapturesWithSensors) {
    const QList<WatchEvent> events{
        rig.event(1, std::nullopt, DeviceKind::screenshot, 0, "Shot"),
        rig.event(2, std::nullopt, DeviceKind::lid, 0, "Lid"),
        rig.event(3, Sensor::mic, std::nullopt, 1, "Mic"),
        rig.event(4, std::nullopt, DeviceKind::powerIn, 0, "Power in"),
        rig.event(5, std::nullopt, DeviceKind::screenRecordingFile, 0, "Rec"),
        rig.event(6, std::nullopt, DeviceKind::keyboard, 0, "Keys"),
    };
    // The captures carry a DeviceKind like the lid and power events, so having a kind is not
    // enough to choose the list; the kind itself has to be looked at.
    const AwaySummary s = AwaySummary::split(events);
    auto titles = [](const QList<WatchEvent>& l) {
        QStringList out;
        for (const WatchEvent& e : l) out << (e.title ? *e.title : *e.appName);
        return out;
    };
    // The input alternates between the two lists, so the results show that each keeps the order
    // the events came in.
    EXPECT_EQ(titles(s.device), (QStringList{"Lid", "Power in", "Keys"}));
    EXPECT_EQ(titles(s.sensors), (QStringList{"Shot", "Mic", "Rec"}));
}

TEST(AwaySummaryTexts, SubtitleAndCounter) {
    // The expected duration comes from the same formatter the panel uses, so these lines fix the
    // wording around it and the plural, not the format of the time. Only a count of exactly 1
    // drops the "s".
    EXPECT_EQ(AwaySummary::subtitle(0, 0), "Locked " + Fmt::duration(0) + " \u00B7 0 events");
    EXPECT_EQ(AwaySummary::subtitle(125, 1), "Locked " + Fmt::duration(125) + " \u00B7 1 event");
    EXPECT_EQ(AwaySummary::subtitle(3600, 12), "Locked " + Fmt::duration(3600) + " \u00B7 12 events");
    EXPECT_EQ(AwaySummary::more(1), "+ 1 more in History");
}

} // namespace
} // namespace kv

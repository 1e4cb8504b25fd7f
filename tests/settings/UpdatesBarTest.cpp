// The software-update strip: the state table, the download line, and what its controls do.
#include "core/AppSettings.h"
#include "core/Fmt.h"
#include "kit/GlassToggle.h"
#include "kit/HoverButton.h"
#include "kit/Theme.h"
#include "kit/BusyIndicator.h"
#include "settings/UpdateStatus.h"
#include "settings/UpdateSummary.h"
#include "settings/UpdatesBar.h"
#include "support/ManualClock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QTest>
#include <QDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;
using UM = UpdateManager;
using Tone = UpdateStatusLine::Tone;

namespace {

const UM::Release r140{QStringLiteral("1.4.0"), 1000};

// Gives a UTC instant in March 2026: at(14, 9, 26) is the 14th at 09:26. Used with utcTime(), it
// keeps the expected clock texts independent of the machine's time zone.
Date at(int day, int hour, int minute) {
    return Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / day) + std::chrono::hours(hour) + std::chrono::minutes(minute));
}

// Pins the C locale and UTC, so that 09:26 reads 9:26 AM wherever the tests run. The formatter is
// static because callers receive a reference to it.
const DateFormatter& utcTime() {
    static const DateFormatter f(Fmt::kTimePattern, QLocale::c(), QTimeZone::utc());
    return f;
}

} // namespace

// Calls the functions behind the strip directly, without building a widget. A state has more than
// one row where its wording depends on the data it carries.
TEST(UpdateStatus, EachStateHasItsLineColourAndControl) {
    struct Case {
        UM::State state;
        QString text;
        Tone tone;
        UpdateControl control;
    };
    // Repeated four times so that any shortening would show: its row expects both the line and the
    // help text to hold the whole message.
    const QString longError = QStringLiteral("The update couldn’t be verified. Try downloading it again. ").repeated(4);
    // Downloading expects an empty text because its wording travels in progressText, beside the
    // fraction in progress. ManualInstallOpened has three rows: no folder, a folder shown as it
    // stands, and a folder under the home folder, whose home part is written as ~.
    const std::vector<Case> cases = {
        {UM::Idle{}, "Checks for new versions once a day", Tone::secondary, UpdateControl::checkNow},
        {UM::Checking{}, "Checking for updates…", Tone::vellin, UpdateControl::spinner},
        {UM::UpToDate{at(14, 9, 26)}, "Up to date · checked 9:26 AM", Tone::secondary, UpdateControl::checkNow},
        {UM::Available{r140}, "Kestravine 1.4.0 is ready to install", Tone::vellin, UpdateControl::install},
        {UM::Downloading{r140, 0.4}, "", Tone::secondary, UpdateControl::cancel},
        {UM::Verifying{r140}, "Verifying signature & SHA-256 for 1.4.0…", Tone::vellin, UpdateControl::spinner},
        {UM::Installing{r140}, "Installing 1.4.0 & relaunching…", Tone::vellin, UpdateControl::spinner},
        {UM::ManualInstallOpened{r140}, "Opened the release — copy Kestravine.app over the installed one", Tone::attention, UpdateControl::checkNow},
        {UM::ManualInstallOpened{r140, "/tmp/Kestravine-Update-1/mount"},
         "The release is in /tmp/Kestravine-Update-1/mount — copy Kestravine.app over the installed one", Tone::attention,
         UpdateControl::checkNow},
        {UM::ManualInstallOpened{r140, QDir::homePath() + "/tmp/Kestravine-Update-1/mount"},
         "The release is in ~/tmp/Kestravine-Update-1/mount — copy Kestravine.app over the installed one", Tone::attention,
         UpdateControl::checkNow},
        {UM::Error{longError}, longError, Tone::attention, UpdateControl::checkNow},
    };
    for (const Case& c : cases) {
        const UpdateStatusLine line = updateStatusSubtitle(c.state, utcTime());
        // The index is the position of the state's type in the variant, so the three
        // ManualInstallOpened rows report the same number and are told apart by their text.
        EXPECT_EQ(line.text, c.text) << c.state.index();
        EXPECT_EQ(line.tone, c.tone) << c.state.index();
        EXPECT_EQ(updateActionControl(c.state), c.control) << c.state.index();
        // Only the error and a line naming a folder carry a help text: the line in full.
        const auto* manual = std::get_if<UM::ManualInstallOpened>(&c.state);
        // For ManualInstallOpened without a folder, manual is set but unshownFolder is empty, so
        // this is false and the help text has to be empty.
        const bool whole = std::holds_alternative<UM::Error>(c.state) || (manual && manual->unshownFolder);
        EXPECT_EQ(line.helpText, whole ? c.text : QString());
        EXPECT_EQ(line.progress.has_value(), std::holds_alternative<UM::Downloading>(c.state));
    }
    // The colour follows from the tone, so one state for each of the three tones is enough here.
    EXPECT_EQ(updateStatusSubtitle(UM::Error{"x"}, utcTime()).color(), Theme::attention());
    EXPECT_EQ(updateStatusSubtitle(UM::Checking{}, utcTime()).color(), Theme::vellin());
    EXPECT_EQ(updateStatusSubtitle(UM::Idle{}, utcTime()).color(), Theme::textSecondary());
    EXPECT_EQ(installButtonTitle(UM::Available{r140}), QStringLiteral("Install 1.4.0"));
}

TEST(UpdateStatus, DownloadLineRoundsHalvesUp) {
    EXPECT_EQ(downloadProgressText(0, "1.4.0"), QStringLiteral("0% of 1.4.0"));
    EXPECT_EQ(downloadProgressText(0.4, "1.4.0"), QStringLiteral("40% of 1.4.0"));
    EXPECT_EQ(downloadProgressText(0.994, "1.4.0"), QStringLiteral("99% of 1.4.0"));
    EXPECT_EQ(downloadProgressText(0.995, "1.4.0"), QStringLiteral("100% of 1.4.0"));
    EXPECT_EQ(downloadProgressText(1, "2"), QStringLiteral("100% of 2"));
    const UpdateStatusLine line = updateStatusSubtitle(UM::Downloading{r140, 0.995}, utcTime());
    EXPECT_EQ(line.progressText, QStringLiteral("100% of 1.4.0"));
    // Only the text is rounded; progress keeps the exact fraction.
    EXPECT_EQ(line.progress, 0.995);
}

TEST(UpdateStatus, UpToDateShowsOnlyTheTimeOfDayAlsoForAnEarlierDay) {
    // The check was days ago; the line still names only its time.
    EXPECT_EQ(updateStatusSubtitle(UM::UpToDate{at(2, 21, 5)}, utcTime()).text, QStringLiteral("Up to date · checked 9:05 PM"));
}

namespace {

// Runs the real updater and strip on virtual time and an in-memory store. Members are destroyed in
// reverse order, so bar goes before the updates and settings it was built on, and these go before
// the clock, scheduler and store.
struct UpdatesBarTest : ::testing::Test {
    ManualClock clock;
    ManualScheduler sched{clock};
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    TempDir temp;
    // Has to follow temp, whose path it reads. With TMPDIR pointing there, the updater's work
    // folder lands in a folder the cancel test can list.
    ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(temp.path())};
    TempDir app;
    std::unique_ptr<UM> updates;
    std::unique_ptr<UpdatesBar> bar;

    void SetUp() override {
        UM::Options o;
        // Refused before any connection: nothing leaves this machine.
        o.downloadURL = QUrl(QStringLiteral("http://127.0.0.1/download/Kestravine.tar.xz"));
        o.appFolder = app.path(); // no Info.json: version "1"
        // The options are handed over at construction, so the address and app folder have to be
        // filled in before this.
        updates = std::make_unique<UM>(defaults, clock, sched, o);
        bar = std::make_unique<UpdatesBar>(settings, *updates);
        // The strip is never shown, so it gets its size by hand; click() works out its target from
        // the size of a control.
        bar->resize(688, bar->sizeHint().height());
    }
    // Clicks the middle of w in its own coordinates. The ASSERT leaves only this helper: after a
    // null widget the calling test is marked failed but runs on.
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
    }
};

} // namespace

// No events are processed between setState() and the checks, so the strip has to follow the
// updater synchronously. The control widget is fetched again after each change instead of being
// kept.
TEST_F(UpdatesBarTest, ShowsTheControlOfTheCurrentState) {
    EXPECT_EQ(bar->control(), UpdateControl::checkNow);
    EXPECT_EQ(bar->summary()->status().text, QStringLiteral("Checks for new versions once a day"));
    updates->setState(UM::Verifying{r140});
    EXPECT_EQ(bar->control(), UpdateControl::spinner);
    EXPECT_TRUE(qobject_cast<BusyIndicator*>(bar->controlWidget()));
    updates->setState(UM::Available{r140});
    // An ASSERT, because the static_cast below is valid only while the control is the install
    // button.
    ASSERT_EQ(bar->control(), UpdateControl::install);
    EXPECT_EQ(static_cast<HoverButton*>(bar->controlWidget())->label().title, QStringLiteral("Install 1.4.0"));
    // Same kind of state, other release: the control stays the install button, yet its title has
    // to be renewed.
    updates->setState(UM::Available{UM::Release{QStringLiteral("1.5"), 9}});
    EXPECT_EQ(static_cast<HoverButton*>(bar->controlWidget())->label().title, QStringLiteral("Install 1.5"));
    updates->setState(UM::Error{QStringLiteral("<b>not bold</b>")});
    // The message is plain text in the help text, never markup.
    EXPECT_TRUE(bar->summary()->toolTip().contains(QStringLiteral("&lt;b&gt;not bold&lt;/b&gt;")));
}

TEST_F(UpdatesBarTest, CheckNowStartsAManualCheck) {
    // Set beforehand so that the test can see a check asked for by hand clear the dismissed
    // version.
    updates->setDismissedVersion(QStringLiteral("1.5"));
    click(bar->controlWidget());
    // The click only starts the check; it runs as its own task.
    EXPECT_EQ(updates->state(), UM::State(UM::Idle{}));
    // Lets the queued check begin; without this the state would still be Idle.
    QCoreApplication::processEvents();
    EXPECT_EQ(updates->state(), UM::State(UM::Checking{}));
    EXPECT_EQ(updates->dismissedVersion(), std::nullopt);
    EXPECT_EQ(bar->control(), UpdateControl::spinner);
}

TEST_F(UpdatesBarTest, InstallStartsTheDownloadAndCancelOffersTheReleaseAgainAtOnce) {
    updates->setState(UM::Available{r140});
    click(bar->controlWidget());
    QCoreApplication::processEvents();
    ASSERT_EQ(updates->state(), UM::State(UM::Downloading{r140, 0}));
    // An ASSERT, because the next click would otherwise land on some other control.
    ASSERT_EQ(bar->control(), UpdateControl::cancel);
    EXPECT_EQ(bar->summary()->status().progressText, QStringLiteral("0% of 1.4.0"));
    click(bar->controlWidget());
    // No events are processed after the cancel click, so the change back happens within the click
    // and keeps the same release.
    EXPECT_EQ(updates->state(), UM::State(UM::Available{r140}));
    EXPECT_EQ(bar->control(), UpdateControl::install);
    // The work folder went with the cancel.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(UpdatesBarTest, TheAutoSwitchWritesTheSettingAndFollowsIt) {
    VellinToggle* toggle = bar->autoToggle();
    // Nothing has been stored yet, so this is the setting's default: on.
    EXPECT_TRUE(toggle->isOn());
    // Aims at the switch itself, which need not lie in the middle of the toggle widget.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    EXPECT_FALSE(settings.checkForUpdatesAutomatically());
    // The other direction: a change made through the settings has to reach the toggle without a
    // click.
    settings.setCheckForUpdatesAutomatically(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->toolTip(), UpdatesBar::kAutoHelp);
    // The switch works in every state.
    updates->setState(UM::Installing{r140});
    EXPECT_TRUE(toggle->isEnabled());
}

TEST_F(UpdatesBarTest, TheVersionPillShowsOneWithoutAVersion) {
    EXPECT_EQ(bar->summary()->version(), QStringLiteral("1"));
    // Read afresh at each change of the updater.
    QFile info(app.file(QStringLiteral("Info.json")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"CFBundleShortVersionString":"1.4.2"})");
    // Closing flushes the buffered text to disk, which has to happen before the state change makes
    // the strip read the file.
    info.close();
    updates->setState(UM::Checking{});
    EXPECT_EQ(bar->summary()->version(), QStringLiteral("1.4.2"));
}

TEST_F(UpdatesBarTest, ARollbackNoticeTellsBothVersionsInFullAndGoesWhenDismissed) {
    // isHidden() reads the button's own flag. isVisible() would be false anyway, as the strip is
    // never shown.
    EXPECT_TRUE(bar->dismissButton()->isHidden());
    // The updater stays Idle, so the notice replaces only the wording and colour of the line, and
    // the control remains checkNow. The kept version is 1 because the app folder has no Info.json.
    updates->noteRolledBack(QStringLiteral("1.5"));
    const UpdateStatusLine line = bar->summary()->status();
    EXPECT_EQ(line.text, QStringLiteral("Kestravine 1.5 couldn’t start · kept 1"));
    EXPECT_EQ(line.color(), Theme::attention());
    EXPECT_EQ(line.helpText, QStringLiteral("Kestravine 1.5 couldn’t start after the update, so version 1 was kept."));
    EXPECT_EQ(bar->control(), UpdateControl::checkNow);
    EXPECT_EQ(bar->dismissButton()->accessibleName(), QStringLiteral("Dismiss"));
    click(bar->dismissButton());
    // Dismissing clears the version in the updater itself, after which the line falls back to the
    // text for Idle.
    EXPECT_EQ(updates->rolledBackVersion(), std::nullopt);
    EXPECT_EQ(bar->summary()->status().text, QStringLiteral("Checks for new versions once a day"));
    EXPECT_TRUE(bar->dismissButton()->isHidden());
}

// Captures in the model over a watcher double: the capture root following the settings, the
// published watch state, and saved captures turned into history events, sounds and alerts.
#include "ModelFixture.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>

namespace kv::test {
namespace {

using Access = AppModel::Access;
using Problem = AppModel::Problem;

// The fixture runs the model over a watcher double. The double notes its starts, stops, roots and
// probes, and the tests play the watcher's part by calling onAccess, onProblem and onEvents
// themselves, so no capture file has to exist on disk.
class CaptureModelTest : public ModelFixture {
protected:
    CaptureModelTest() {
        // The folder has to exist before a test sets it, since coverage can resolve only a path
        // that is there; a missing one is listed as given.
        QDir().mkpath(shots);
        model->start();
    }
    // The watcher's calls since the last look.
    QStringList calls() {
        // The capture entries are copied out before the whole log is emptied, entries of other
        // doubles included. A bare call therefore serves to discard what went before.
        QStringList c = log.of("capture");
        log.calls.clear();
        return c;
    }
    // Builds a capture as the watcher would report it, with the tag as its evidence. Tests that
    // need other evidence change the field afterwards.
    static CaptureFile file(CaptureFile::Kind kind, CaptureFile::Change change, const QString& path) {
        CaptureFile f;
        f.kind = kind;
        f.change = change;
        f.path = path;
        f.fileType = QStringLiteral("public.png");
        f.evidence = CaptureFile::kTagEvidence;
        return f;
    }
    const QString shots = dir.path() + "/Shots";
};

TEST_F(CaptureModelTest, TheRootFollowsTheSettings) {
    EXPECT_EQ(model->captureRoot(), std::nullopt) << "no folder and no home: nothing is watched";
    EXPECT_TRUE(calls().isEmpty());

    settings.setScreenshotFolder(shots);
    // The stop comes first even when nothing was running, so every switch to a root shows the same
    // pair of calls.
    EXPECT_EQ(calls(), (QStringList{"capture.stop", "capture.start"}));
    EXPECT_EQ(capture->roots.last(), shots);
    EXPECT_EQ(model->captureRoot(), shots);
    EXPECT_TRUE(model->captureStreamRunning());
    EXPECT_EQ(model->captureCoverage(), (AppModel::Coverage{{shots, Access::unchecked}}));

    // Its current value again: nothing restarts, and what the watcher reported stays.
    capture->onAccess(shots, Access::readable);
    capture->onProblem(Problem::dropped);
    settings.setScreenshotFolder(shots);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(model->captureCoverage().value(shots), Access::readable);
    EXPECT_TRUE(model->captureProblem());

    // Restart: the same root again, with the problem and coverage cleared.
    model->configureCaptureMonitor(std::nullopt, std::nullopt, true);
    EXPECT_EQ(calls(), (QStringList{"capture.stop", "capture.start"}));
    EXPECT_EQ(model->captureProblem(), std::nullopt);
    EXPECT_EQ(model->captureCoverage().value(shots), Access::unchecked);

    // The whole home folder wins over the folder, with the user folders listed (no user-dirs file: their
    // English names).
    home = dir.path();
    makeModel();
    model->start();
    settings.setWatchHomeForCaptures(true);
    EXPECT_EQ(model->captureRoot(), home);
    EXPECT_EQ(capture->roots.last(), home);
    QStringList listed = model->captureCoverage().keys();
    // The keys come back sorted, with the home itself before the folders in it.
    EXPECT_EQ(listed, (QStringList{home, home + "/Desktop", home + "/Documents", home + "/Downloads",
                                   home + "/Music", home + "/Pictures", home + "/Videos"}));
    for (Access a : model->captureCoverage()) EXPECT_EQ(a, Access::unchecked);

    // Neither: everything is reset and the watcher stopped.
    settings.setScreenshotFolder(QString());
    calls();
    // With no root left there is a stop and no start, unlike the pair of calls seen on every
    // change to a root.
    settings.setWatchHomeForCaptures(false);
    EXPECT_EQ(calls(), QStringList{"capture.stop"});
    EXPECT_EQ(model->captureRoot(), std::nullopt);
    EXPECT_FALSE(model->captureStreamRunning());
    EXPECT_EQ(model->captureProblem(), std::nullopt);
    EXPECT_TRUE(model->captureCoverage().isEmpty());
}

TEST_F(CaptureModelTest, CoverageIsKeyedByTheResolvedFolder) {
    // A trailing "/" and a link to the folder: the watcher reports the folder by its real path, and
    // that report must update the one entry rather than add a second.
    const QString link = dir.path() + "/link";
    ASSERT_TRUE(QFile::link(shots, link));
    for (const QString& given : {shots + "/", link, link + "/"}) {
        SCOPED_TRACE(given.toStdString());
        settings.setScreenshotFolder(given);
        // The root stays as the user gave it, and so does the path handed to the watcher; only the
        // coverage key is resolved.
        EXPECT_EQ(model->captureRoot(), given);
        EXPECT_EQ(capture->roots.last(), given);
        capture->onAccess(shots, Access::readable);
        // The whole map is compared, so a second entry under the link or under the path with its
        // "/" would fail here.
        EXPECT_EQ(model->captureCoverage(), (AppModel::Coverage{{shots, Access::readable}}));
    }
    // A folder that does not exist is listed as given; the watcher then cannot start.
    capture->startSucceeds = false;
    settings.setScreenshotFolder(dir.path() + "/gone/");
    // A path that cannot be resolved keeps even its trailing "/" as the key.
    EXPECT_EQ(model->captureCoverage(), (AppModel::Coverage{{dir.path() + "/gone/", Access::unchecked}}));
    EXPECT_FALSE(model->captureStreamRunning());
    EXPECT_EQ(model->captureProblem(), "The file event stream could not start.");
}

// Goes through what the watcher can report and how each report changes the published state: access
// is merged folder by folder, and of the problems used here only a moved root ends the stream.
TEST_F(CaptureModelTest, AccessAndProblemReports) {
    settings.setScreenshotFolder(shots);
    capture->onAccess(shots, Access::readable);
    capture->onAccess(shots, Access::unchecked);
    EXPECT_EQ(model->captureCoverage().value(shots), Access::readable) << "never downgraded to unchecked";
    // A folder not listed before is added as unchecked. That value is ignored only where it would
    // replace a better known one, as for the root above.
    capture->onAccess(shots + "/2025", Access::unchecked);
    capture->onAccess(shots + "/Private", Access::inaccessible);
    EXPECT_EQ(model->captureCoverage().value(shots + "/2025"), Access::unchecked);
    EXPECT_EQ(model->captureCoverage().value(shots + "/Private"), Access::inaccessible);

    // The model just passes the folder on to the watcher; a result would come back through
    // onAccess.
    model->checkCaptureAccess(shots + "/Private");
    EXPECT_EQ(capture->probed, QStringList{shots + "/Private"});

    // The watch limit's note goes once every folder is watched again; another problem's note stays.
    capture->onProblem(Problem(Problem::watchLimit, 3));
    EXPECT_EQ(model->captureProblem(), toString(Problem(Problem::watchLimit, 3)));
    // A count of 0 withdraws the limit's own note and no other, which is why the scan limit's note
    // below outlives the same report.
    capture->onProblem(Problem(Problem::watchLimit, 0));
    EXPECT_EQ(model->captureProblem(), std::nullopt);
    capture->onProblem(Problem::scanLimit);
    capture->onProblem(Problem(Problem::watchLimit, 0));
    // Reaching a limit leaves the stream running with a note beside it, whereas the moved root
    // below stops it.
    EXPECT_TRUE(model->captureStreamRunning());
    EXPECT_EQ(model->captureProblem(), toString(Problem::scanLimit));
    capture->onProblem(Problem::rootMoved);
    EXPECT_FALSE(model->captureStreamRunning());
    EXPECT_EQ(model->captureProblem(), "The watched folder moved or disappeared. Restart coverage.");
    EXPECT_EQ(model->captureRoot(), shots) << "nothing restarts by itself";
}

// On start the watcher is handed at most 4096 stored capture events, newest first. Of the 4100
// stored here the four oldest, 0 to 3, are left out, so the list runs from 4099 down to 4.
TEST_F(CaptureModelTest, TheWatcherStartsWithTheNewestCaptureEvents) {
    const Date t0 = clock.now();
    for (int i = 0; i < 4100; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.device = DeviceKind::screenshot;
        // The events are stored oldest first, from 4100 seconds back to one second back, so a
        // higher number is a newer event.
        e.start = t0 - std::chrono::seconds(4100 - i);
        e.end = e.start;
        e.captureFile = file(CaptureFile::Kind::screenshot, CaptureFile::Change::created, QString("/s/%1.png").arg(i));
        store->insert(e);
        // Five lid events are mixed in, at 0, 1000, 2000, 3000 and 4000. If they counted towards
        // the limit, only 4092 captures would be handed over.
        if (i % 1000 == 0) {
            WatchEvent lid;
            lid.id = QUuid::createUuid();
            lid.device = DeviceKind::lid;
            lid.start = e.start;
            lid.end = e.start;
            store->insert(lid);
        }
    }
    // Setting the folder starts the watcher and fixes the list it gets, so the history has to be
    // filled before this.
    settings.setScreenshotFolder(shots);
    ASSERT_EQ(capture->recent.size(), 4096);
    EXPECT_EQ(capture->recent.first().captureFile->path, "/s/4099.png");
    EXPECT_EQ(capture->recent.last().captureFile->path, "/s/4.png");
}

// Every reported change is recorded in the history, but only a created file may raise an alert,
// and only a created screenshot also plays the sound. Switching the alerts off silences both and
// still leaves the event.
TEST_F(CaptureModelTest, SavedCapturesBecomeEventsWithASoundAndAnAlert) {
    using Kind = CaptureFile::Kind;
    using Change = CaptureFile::Change;
    struct Case {
        Kind kind;
        Change change;
        bool alertsOn;
        bool sound;
        bool alert;
    } cases[] = {
        {Kind::screenshot, Change::created, true, true, true},
        {Kind::recording, Change::created, true, false, true},
        {Kind::screenshot, Change::renamed, true, false, false},
        {Kind::screenshot, Change::modified, true, false, false},
        {Kind::recording, Change::deleted, true, false, false},
        {Kind::screenshot, Change::created, false, false, false},
    };
    settings.setScreenshotFolder(shots);
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.kind).toStdString() + " " + toString(c.change).toStdString());
        settings.setScreenshotAlerts(c.alertsOn);
        // The alerts and the play count are reset for each row, so the checks see what this one
        // capture caused.
        alerts.clear();
        screenshotSound->plays = 0;
        // A second passes between rows, so each event has a time of its own and the newest, which
        // first() returns, is this row's.
        sched.advance(1.0);
        // This path lies outside the watched folder and is recorded all the same: the model takes
        // what the watcher reports and does not compare it with the root.
        const CaptureFile f = file(c.kind, c.change, home + "/Desktop/Shot.png");
        capture->onEvents({f});

        const WatchEvent& e = store->events().first();
        EXPECT_EQ(e.device, c.kind == Kind::screenshot ? DeviceKind::screenshot : DeviceKind::screenRecordingFile);
        EXPECT_EQ(e.title, f.title());
        EXPECT_EQ(e.detail, "~/Desktop/Shot.png");
        EXPECT_EQ(e.start, clock.now());
        EXPECT_EQ(e.end, clock.now());
        EXPECT_EQ(e.captureFile, f);
        // A capture event describes a file and no app or sensor, so the fields shared with sensor
        // uses stay empty.
        EXPECT_FALSE(e.whileAway || e.firstTime || e.sensor || e.bundleID || e.appName || e.interrupted);
        EXPECT_EQ(screenshotSound->plays, c.sound ? 1 : 0);
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
        // Without an expected alert the list is empty, and the checks below would read past its
        // end.
        if (!c.alert) continue;
        EXPECT_EQ(alerts[0].captureKind, c.kind);
        EXPECT_EQ(alerts[0].date, clock.now());
        EXPECT_EQ(alerts[0].count, 1);
        EXPECT_TRUE(alerts[0].sensors.empty());
        EXPECT_FALSE(alerts[0].bundleID || alerts[0].appName || alerts[0].firstTime);
    }
}

// For a screenshot the alert's detail depends on the evidence, a matching name or the tag. A
// recording reads the same with either, and its title stays at "Possible" even with the tag.
TEST_F(CaptureModelTest, TheAlertSaysWhatTheCaptureWasKnownBy) {
    using Kind = CaptureFile::Kind;
    const struct {
        Kind kind;
        QString evidence;
        const char* title;
        const char* detail;
    } cases[] = {
        {Kind::screenshot, CaptureFile::kScreenshotNameEvidence, "Screenshot saved", "Matched screenshot filename"},
        {Kind::screenshot, CaptureFile::kTagEvidence, "Screenshot saved", "Verified by the screen capture tag"},
        {Kind::recording, CaptureFile::kNameEvidence, "Possible screen recording saved",
         "Matched recording metadata or filename"},
        {Kind::recording, CaptureFile::kTagEvidence, "Possible screen recording saved",
         "Matched recording metadata or filename"},
    };
    settings.setScreenshotFolder(shots);
    settings.setScreenshotAlerts(true);
    for (const auto& c : cases) {
        alerts.clear();
        // The path is the same in all the cases, so a difference in the text can come only from
        // the kind or the evidence.
        CaptureFile f = file(c.kind, CaptureFile::Change::created, shots + "/Screenshot from 2026-12-16 21-46-43.png");
        f.evidence = c.evidence;
        capture->onEvents({f});
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].captureEvidence, c.evidence);
        EXPECT_EQ(alerts[0].title(), c.title);
        EXPECT_EQ(alerts[0].detail(), c.detail) << c.evidence.toStdString();
        EXPECT_EQ(store->events().first().captureFile->evidence, c.evidence) << "stored as detected";
    }
}

TEST_F(CaptureModelTest, AWatchedHomeListsTheDesktopsUserFoldersByTheirLocalNames) {
    // A German desktop: its user-dirs file names the folders in German, one folder is turned off
    // (the home itself), one lies outside the home and one is left to its default.
    home = dir.path() + "/ann";
    QDir().mkpath(home);
    // Both the home and this path are set before the model is built, and the file is complete by
    // then.
    userDirs = dir.path() + "/user-dirs.dirs";
    QFile file(userDirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
               "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
               "XDG_PUBLICSHARE_DIR=\"$HOME/\u00D6ffentlich\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
               "XDG_MUSIC_DIR=\"$HOME\"\n"
               "XDG_PICTURES_DIR=\"$HOME/Bilder/Fotos\"\n"
               "XDG_VIDEOS_DIR=\"/srv/videos\"\n");
    // Closing writes out what is still buffered, so the model reads the whole file.
    file.close();
    makeModel();
    model->start();
    settings.setWatchHomeForCaptures(true);
    EXPECT_EQ(model->captureRoot(), home);
    const QStringList listed = model->captureCoverage().keys();
    // Music is missing because it is the home itself, and videos because /srv/videos lies outside
    // it. The templates and public folders are in the file but are not among those listed. None of
    // the subfolders was created here, so being listed does not depend on existing.
    EXPECT_EQ(listed, (QStringList{home, home + "/Bilder/Fotos", home + "/Dokumente", home + "/Downloads",
                                   home + "/Schreibtisch"}));
    for (Access a : model->captureCoverage()) EXPECT_EQ(a, Access::unchecked);

    // In the order the desktop lists them.
    EXPECT_EQ(userFolders(home, userDirs), (QStringList{"Schreibtisch", "Dokumente", "Downloads", "Bilder/Fotos"}));
}

TEST_F(CaptureModelTest, ABatchIsRecordedInOrderAndWhileAwayWhenLocked) {
    settings.setScreenshotFolder(shots);
    system->lock();
    // The second path starts with the same characters as the home but has no "/" after them, so it
    // tests that the home is matched as a folder and not as a plain text prefix.
    capture->onEvents({file(CaptureFile::Kind::screenshot, CaptureFile::Change::created, "/srv/a.png"),
                       file(CaptureFile::Kind::screenshot, CaptureFile::Change::created, home + "x/b.png")});
    ASSERT_EQ(store->events().size(), 2);
    // Both events carry the same time, and the one later in the batch stands in front.
    EXPECT_EQ(store->events()[1].detail, "/srv/a.png");
    EXPECT_EQ(store->events()[0].detail, home + "x/b.png") << "a sibling of the home folder keeps its path";
    for (const WatchEvent& e : store->events()) EXPECT_TRUE(e.whileAway);
    // Each file in a batch raises its own alert, and being locked does not hold them back.
    EXPECT_EQ(alerts.size(), 2u);
    sched.advance(30.0);
    system->unlock();
    EXPECT_EQ(model->awayEvents().size(), 2) << "part of the away report";
}

} // namespace
} // namespace kv::test

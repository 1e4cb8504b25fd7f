// Installing a release end to end: a real download from the local HTTPS server, the signed checksum
// list, the archive unpacked and checked, then the swap script run for real, or the manual install.
#include "ReleaseFiles.h"
#include "UpdaterFixture.h"
#include "support/ScopedEnv.h"
#include "core/AppSettings.h"
#include "platform/DesktopOpener.h"
#include "settings/UpdateSummary.h"
#include "settings/UpdatesBar.h"
#include "updater/BundleInfo.h"

#include <QAbstractButton>
#include <QProcess>

using namespace kv;
using namespace kv::test;
using Route = LocalHttpsServer::Route;

namespace {

const QString kId = QStringLiteral("example.kestravine.Kestravine");

// Each test has an installed 1.4 in parent, a published 1.5 on the local server and a TMPDIR of
// its own. install() runs the whole flow and returns at its ending; the tests then compare the
// state, the folders on disk and the recorded calls. A good swap leaves temp empty and parent with
// one application, and a failure leaves both as they were.
struct InstallTest : UpdaterFixture {
    TempDir parent;   // holds the running application
    TempDir temp;     // TMPDIR
    TempDir logs;     // what the applications' executables write
    // Held by pointer so that a test can end it and set another value. It is declared after temp,
    // so the variable is given back before the folder it names is removed.
    std::unique_ptr<ScopedEnv> tmpdir;
    // Signs the checksum lists, and its public half is the key the updater is given. Another
    // SigningKey therefore makes a signature that must be refused.
    SigningKey key;
    const UM::Release release{QStringLiteral("1.5"), 4096};
    std::vector<UM::State> states;
    QStringList opened;
    // Counts the calls to the quit hook, which here replaces ending the process.
    int quits = 0;
    QString appPath;
    QString log;

    // The order matters: appPath and log are filled before writeApp(), installOptions() and
    // appEntries() use them, and TMPDIR is set before the updater is made.
    void SetUp() override {
        UpdaterFixture::SetUp();
        tmpdir = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(temp.path()));
        appPath = parent.file(QStringLiteral("Kestravine.app"));
        log = logs.file(QStringLiteral("started"));
        ASSERT_TRUE(writeApp(appPath, kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
        updates = make(installOptions());
        publish(appEntries(kId, QStringLiteral("1.5"), log, QStringLiteral("new")));
    }
    UM::Options installOptions() {
        UM::Options o = options();
        o.appFolder = appPath;
        o.publicKey = key.publicKey();
        // Stands in for the desktop's opener and reports success, so a manual install ends without
        // an unshownFolder.
        o.openFolder = [this](const QString& folder) {
            opened << folder;
            return true;
        };
        o.quit = [this] { ++quits; };
        // The swap script waits for this process to end before it touches the application. The id
        // of a process already gone lets it go on at once, whereas the test's own id would keep it
        // waiting.
        o.pid = goneProcess();
        return o;
    }
    // Starts from the usual options and replaces the updater. Recorded values such as opened and
    // quits stay as they are, so a test clears what it counts anew.
    void remake(const std::function<void(UM::Options&)>& change) {
        UM::Options o = installOptions();
        change(o);
        updates = make(o);
    }
    // Serves an archive of `files`, its checksum list (with `listText` in place of the usual line, when
    // given) and the list's signature.
    QByteArray publish(const std::vector<TarEntry>& files, std::optional<QByteArray> listText = std::nullopt) {
        // Each call writes the same file again. It stays in logs, so a test can read back exactly
        // the bytes being served.
        const QString path = logs.file(QStringLiteral("archive.tar.xz"));
        EXPECT_TRUE(writeTar(path, files));
        const QByteArray archive = readAll(path);
        server.serve(QStringLiteral("/download/Kestravine.tar.xz"), archive);
        const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
        // The usual list begins with a line for another archive, so the hash has to be looked up
        // by file name; taking the first line would compare against a run of 'f'.
        const QByteArray list = listText.value_or(QByteArray(64, 'f') + "  Other.tar.xz\n" + digest + "  Kestravine.tar.xz\n");
        server.serve(QStringLiteral("/download/SHA256SUMS.txt"), list);
        // Signed as it is served, even when listText replaces the usual text. A list with a wrong
        // hash thus passes the signature check and fails at the hash, which is what those cases
        // are for.
        server.serve(QStringLiteral("/download/SHA256SUMS.txt.sig"), key.sign(list));
        return list;
    }
    // Starts the installation from `from` and waits for its ending.
    void install(UM::State from = {}) {
        states.clear();
        // Connects anew on each call, because remake() may have replaced the updater. A second
        // install() on the same updater records each change twice, so exact sequences in states
        // can be compared after a first install only.
        QObject::connect(updates.get(), &UM::stateChanged, updates.get(), [this](const UM::State& s) { states.push_back(s); });
        // A call without an argument passes Idle, which stands here for the usual start from
        // Available. Other states are set as given, for instance to run again from a manual
        // install.
        updates->setState(std::holds_alternative<UM::Idle>(from) ? UM::State(UM::Available{release}) : from);
        // Drops the change made by the setState() just above, so that states begins with the first
        // one of the installation itself.
        states.clear();
        updates->installAvailableUpdate();
        // The endings are an error, a manual install, the offer again after a cancel, or
        // Installing. The last counts once quit has been called, so that a test does not look at
        // the folders too early.
        ASSERT_TRUE(settle([&] {
            const auto& s = updates->state();
            return std::holds_alternative<UM::Error>(s) || std::holds_alternative<UM::ManualInstallOpened>(s)
                   || std::holds_alternative<UM::Available>(s) || (std::holds_alternative<UM::Installing>(s) && quits > 0);
        }));
    }
    void notFound(const QString& path) {
        Route r;
        r.status = 404;
        server.route(path, r);
    }
    // Empty unless the state is Error, so comparing it with an expected text also checks that the
    // installation failed.
    QString errorText() const {
        const auto* e = std::get_if<UM::Error>(&updates->state());
        return e ? e->message : QString();
    }
};

} // namespace

TEST_F(InstallTest, SwapsInPlaceAndRelaunchesTheNewApplication) {
    install();
    ASSERT_EQ(updates->state(), UM::State(UM::Installing{release}));
    // The shortest good run has three states: Downloading, Verifying and Installing. The index
    // arithmetic below relies on this.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), UM::State(UM::Downloading{release, 0}));
    EXPECT_EQ(states[states.size() - 2], UM::State(UM::Verifying{release}));
    // Checks what lies between the first state and the last two. With five states, i takes 1 and
    // 2, while 3 is Verifying and 4 is Installing. Written as i + 2 < size, the bound cannot wrap
    // below zero.
    for (std::size_t i = 1; i + 2 < states.size(); ++i) EXPECT_TRUE(std::holds_alternative<UM::Downloading>(states[i]));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(opened.isEmpty());
    // The worker removed its folder before the swap started.
    EXPECT_EQ(entries(temp.path()), QStringList());
    // The script waits for the (gone) process, swaps, starts the new executable and drops the backup.
    ASSERT_TRUE(settle([&] { return readAll(log) == "new\n" && entries(parent.path()) == QStringList{"Kestravine.app"}; }))
        << readAll(log).constData() << entries(parent.path()).join(',').toStdString();
    EXPECT_EQ(BundleInfo::string(appPath, BundleInfo::kVersionKey), QStringLiteral("1.5"));
    EXPECT_EQ(readAll(appPath + "/lib/data.bin"), QByteArray(5000, 'd'));
    // Only the manifest's neighbours were asked for, the archive with the installed version.
    QStringList asked;
    for (const auto& r : server.requests()) asked << QString::fromUtf8(r.path);
    // The order is part of the check: the archive first, then the list, then its signature, one
    // request for each. The manifest is not asked for again.
    EXPECT_EQ(asked, QStringList({"/download/Kestravine.tar.xz", "/download/SHA256SUMS.txt", "/download/SHA256SUMS.txt.sig"}));
}

TEST_F(InstallTest, ANewVersionThatDiesAfterItsStartGivesWayToTheOldOne) {
    // The release's program runs 3 s without ever finishing its start-up, then exits with 1.
    publish(appEntries(kId, QStringLiteral("1.5"), log, QStringLiteral("new"), 1, "Kestravine.app", 3));
    install();
    // For the updater this is an ordinary, successful hand-over. That the new program dies shows
    // later, to the script that started it.
    ASSERT_EQ(updates->state(), UM::State(UM::Installing{release})) << errorText().toStdString();
    // The old application is back under its name and started again; the backup is gone with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(log) == "new\nold\n" && entries(parent.path()) == QStringList{"Kestravine.app"}; },
                                60000))
        << readAll(log).constData() << entries(parent.path()).join(',').toStdString();
    EXPECT_EQ(BundleInfo::string(appPath, BundleInfo::kVersionKey), QStringLiteral("1.4"));
    EXPECT_EQ(readAll(appPath + "/lib/data.bin"), QByteArray(5000, 'd'));

    // The application put back was told which version could not start; started again, it keeps that
    // (its updater over the same stored defaults) and its settings strip says so.
    const QString told = QString::fromUtf8(readAll(log + ".old.rolled-back")).trimmed();
    ASSERT_EQ(told, QStringLiteral("1.5"));
    updates = make(installOptions());
    // Recorded through one updater and read through the next, which shows that the note is kept in
    // the stored defaults and not just in the object.
    updates->noteRolledBack(told);
    updates = make(installOptions());
    AppSettings settings{defaults};
    // The bar keeps working with this updater, so updates must not be replaced again while the bar
    // is in use.
    UpdatesBar bar(settings, *updates);
    EXPECT_EQ(bar.summary()->status().text, QStringLiteral("Kestravine 1.5 couldn’t start · kept 1.4"));
    EXPECT_EQ(bar.summary()->status().tone, UpdateStatusLine::Tone::attention);
    EXPECT_FALSE(bar.dismissButton()->isHidden());
    // A check finds the same release: still told, not pushed by the banner, and it can be installed by hand.
    server.serve(QStringLiteral("/download/release.json"), R"({"version":"1.5","bytes":4096})");
    updates->checkForUpdates(true);
    ASSERT_TRUE(settle([&] { return std::holds_alternative<UM::Available>(updates->state()); })) << errorText().toStdString();
    EXPECT_EQ(bar.summary()->status().text, QStringLiteral("Kestravine 1.5 couldn’t start · kept 1.4"));
    // The release is on offer, yet the banner stays away because this version has already failed
    // to start once. The install control in the strip remains the way to try it again.
    EXPECT_FALSE(updates->shouldShowBanner());
    ASSERT_EQ(bar.control(), UpdateControl::install);
    QTest::mouseClick(bar.controlWidget(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::holds_alternative<UM::Downloading>(updates->state()));
    // The click was needed only to show that the installation starts. Cancelling returns to
    // Available, so the strip has an offer to tell once the note is dismissed.
    updates->cancelDownload();
    // Dismissed, the strip tells the offer again.
    QTest::mouseClick(bar.dismissButton(), Qt::LeftButton);
    EXPECT_EQ(bar.summary()->status().text, QStringLiteral("Kestravine 1.5 is ready to install"));
    EXPECT_TRUE(bar.dismissButton()->isHidden());
    // Makes a further updater over the same defaults instead of replacing the one the bar uses. It
    // finds no note, so the dismissal was stored as well.
    EXPECT_EQ(make(installOptions())->rolledBackVersion(), std::nullopt);
}

TEST_F(InstallTest, LeavesTheReleaseUnpackedForAManualInstallWhereTheAppCannotBeSwapped) {
    struct Case {
        const char* what;
        std::function<void(UM::Options&)> change;
    };
    TempDir plain;
    // A complete application in a folder whose name does not end in .app, so the name alone must
    // lead to the manual install.
    ASSERT_TRUE(writeApp(plain.file("kestravine-1.4"), kId, QStringLiteral("1.4"), log, QStringLiteral("old")));
    const std::vector<Case> cases = {
        {"not an .app folder", [&](UM::Options& o) { o.appFolder = plain.file("kestravine-1.4"); }},
        {"a folder the probe calls unwritable", [](UM::Options& o) { o.canReplaceIn = [](const QString&) { return false; }; }},
    };
    for (const Case& c : cases) {
        remake(c.change);
        opened.clear();
        install();
        EXPECT_EQ(updates->state(), UM::State(UM::ManualInstallOpened{release})) << c.what << errorText().toStdString();
        ASSERT_EQ(opened.size(), 1) << c.what;
        // The folder opened lies inside the installation's own work folder, which is created under
        // TMPDIR.
        EXPECT_TRUE(opened[0].startsWith(temp.path() + "/Kestravine-Update-")) << c.what;
        EXPECT_TRUE(opened[0].endsWith("/mount"));
        // The archive and the unpacked release stay for the user.
        EXPECT_EQ(entries(QFileInfo(opened[0]).absolutePath()), QStringList({"Kestravine.tar.xz", "mount"}));
        EXPECT_EQ(BundleInfo::string(opened[0] + "/Kestravine.app", BundleInfo::kVersionKey), QStringLiteral("1.5"));
        // In a manual install the running application is neither replaced nor told to quit.
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(entries(parent.path()), QStringList{"Kestravine.app"});
    }
    // From the manual state the whole flow runs again, in a new folder beside the first ones.
    install(UM::ManualInstallOpened{release});
    EXPECT_EQ(updates->state(), UM::State(UM::ManualInstallOpened{release}));
    // Two from the cases above and one from this run, since no run reuses or removes the folder of
    // another.
    EXPECT_EQ(entries(temp.path()).size(), 3);
    // A quit leaves them for the user (the next start's sweep removes them).
    updates->stop();
    EXPECT_EQ(entries(temp.path()).size(), 3);
    // The probe that decides by default: a folder of our own, closed to others.
    EXPECT_TRUE(UM::isPrivateWritableFolder(parent.path()));
    ::chmod(QFile::encodeName(plain.path()).constData(), 0775);
    // Mode 0775 lets the group write. The owner could still replace things there, but others could
    // as well, so the folder is not private.
    EXPECT_FALSE(UM::isPrivateWritableFolder(plain.path()));
    // A path that names a file is refused too.
    EXPECT_FALSE(UM::isPrivateWritableFolder(plain.file("kestravine-1.4/Info.json")));
}

TEST_F(InstallTest, AManualInstallThatNothingCanShowSaysWhereTheReleaseIs) {
    // The desktop's own opener decides: first one that cannot open a folder, then one that can.
    std::vector<QUrl> handed;
    // The probe belongs to the whole process, so it is put back even when an assertion leaves the
    // test early. Being declared after handed, this object is destroyed first, and the probe does
    // not outlive the vector it writes to.
    struct Restore {
        ~Restore() { DesktopOpener::setSystemProbe(DesktopOpener::standard()); }
    } restore;
    // Installs a desktop that answers canOpen, has a handler for folders and records the addresses
    // handed to it. canOpen is copied into the probe because the parameter is gone once this call
    // returns.
    const auto desktop = [&](bool canOpen) {
        DesktopOpener::setSystemProbe({[canOpen] { return canOpen; },
                                       [](const QString& type) { return type == QLatin1String("inode/directory"); },
                                       [&](const QUrl& url) { handed.push_back(url); }});
    };
    remake([](UM::Options& o) {
        // Without a hook of its own the updater goes through DesktopOpener, and so through the
        // probe set above.
        o.openFolder = nullptr;
        o.canReplaceIn = [](const QString&) { return false; };
    });
    desktop(false);
    install();
    const auto* manual = std::get_if<UM::ManualInstallOpened>(&updates->state());
    ASSERT_TRUE(manual) << errorText().toStdString();
    EXPECT_EQ(manual->release, release);
    // Set when the folder could not be shown, so that the interface can say where the release is.
    // The folder must really hold the unpacked application, which is checked below.
    ASSERT_TRUE(manual->unshownFolder);
    EXPECT_TRUE(manual->unshownFolder->startsWith(temp.path() + "/Kestravine-Update-"));
    EXPECT_TRUE(QFileInfo(*manual->unshownFolder + "/Kestravine.app").isDir());
    EXPECT_TRUE(handed.empty());

    desktop(true);
    // install() takes its state by value, so the old one is copied before the updater replaces it.
    // The pointer is fetched again afterwards because it led into the replaced state.
    install(*manual);
    manual = std::get_if<UM::ManualInstallOpened>(&updates->state());
    ASSERT_TRUE(manual);
    // The run started from a state that carried a folder; the new state must not have kept it.
    EXPECT_EQ(manual->unshownFolder, std::nullopt);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].toLocalFile().endsWith("/mount"));
}

TEST_F(InstallTest, AFailureTellsItsTextAndLeavesNothingBehind) {
    const QString processText = QStringLiteral("Couldn’t open the update installer. Try again later.");
    // arrange sets up the server for one case and text is the message expected. The cases share
    // the updater, and install() puts it back to Available before each run.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
    };
    // A good 1.5, shared by the cases. Those that change its entries work on a copy.
    const auto app15 = appEntries(kId, QStringLiteral("1.5"), log, QStringLiteral("new"));
    const std::vector<Case> cases = {
        {"no line for the archive", [&] { publish(app15, QByteArray(64, 'f') + "  Other.tar.xz\n"); },
         UpdateError::checksumFailed().errorDescription()},
        {"another hash", [&] { publish(app15, QByteArray(64, 'e') + "  Kestravine.tar.xz\n"); },
         UpdateError::checksumFailed().errorDescription()},
        {"signature by another key",
         [&] {
             // publish() has already served a valid signature of this list; the one made by the
             // other key then takes its place, while list and archive stay right.
             const QByteArray list = publish(app15);
             SigningKey other;
             server.serve(QStringLiteral("/download/SHA256SUMS.txt.sig"), other.sign(list));
         },
         UpdateError::signatureFailed().errorDescription()},
        {"no signature",
         [&] {
             publish(app15);
             notFound(QStringLiteral("/download/SHA256SUMS.txt.sig"));
         },
         UpdateError::signatureFailed().errorDescription()},
        {"a bad signature outranks a wrong hash",
         [&] {
             // Both checks would fail here, and the signature's message must win: a hash from a
             // list that is not proven genuine says nothing about the archive.
             publish(app15, QByteArray(64, 'e') + "  Kestravine.tar.xz\n");
             server.serve(QStringLiteral("/download/SHA256SUMS.txt.sig"), QByteArray(64, 'x'));
         },
         UpdateError::signatureFailed().errorDescription()},
        {"no Kestravine.app", [&] { publish({TarEntry::folder("Other.app"), TarEntry::file("Other.app/x", "1")}); },
         UpdateError::missingApp().errorDescription()},
        {"Kestravine.app is a link", [&] { publish({TarEntry::folder("Other.app"), TarEntry::link("Kestravine.app", "Other.app")}); },
         processText},
        {"version changed", [&] { publish(appEntries(kId, QStringLiteral("1.5.0"), log, QStringLiteral("new"))); },
         UM::kVersionChangedText},
        {"another identifier", [&] { publish(appEntries(QStringLiteral("example.other"), QStringLiteral("1.5"), log, "new")); },
         UM::kIdentifierMismatchText},
        {"an entry out of the folder", [&] { publish({TarEntry::folder("Kestravine.app"), TarEntry::file("../x", "1")}); },
         processText},
        {"a link beside the application",
         [&] {
             auto files = app15;
             // The link itself lies inside Kestravine.app, but its target is one level up, outside
             // the application.
             files.push_back(TarEntry::link("Kestravine.app/neighbour", "../x"));
             publish(files);
         },
         processText},
        {"no sensor tool",
         [&] {
             auto files = app15;
             // Everything else in the archive is right, so the check for completeness is the one
             // left to refuse it.
             std::erase_if(files, [](const TarEntry& e) { return e.path == "Kestravine.app/kestravine-log"; });
             publish(files);
         },
         UM::kIncompleteText},
        {"the sensor tool as a link",
         [&] {
             auto files = app15;
             std::erase_if(files, [](const TarEntry& e) { return e.path == "Kestravine.app/kestravine-log"; });
             // An entry under the tool's name is there again, but a link is not accepted in place
             // of the file.
             files.push_back(TarEntry::link("Kestravine.app/kestravine-log", "kestravine"));
             publish(files);
         },
         UM::kIncompleteText},
        {"no checksum list",
         [&] {
             publish(app15);
             // The archive has been downloaded by the time the list is asked for, so the check for
             // an empty temp also covers removing that file.
             notFound(QStringLiteral("/download/SHA256SUMS.txt"));
         },
         UpdateError::unavailable().errorDescription()},
        {"no archive",
         [&] {
             publish(app15);
             notFound(QStringLiteral("/download/Kestravine.tar.xz"));
         },
         UpdateError::unavailable().errorDescription()},
    };
    for (const Case& c : cases) {
        // Every case calls publish(), which serves archive, list and signature anew. A 404 or a
        // foreign signature from one case therefore does not reach the next.
        c.arrange();
        install();
        EXPECT_EQ(errorText(), c.text) << c.what;
        EXPECT_EQ(entries(temp.path()), QStringList()) << c.what;
        // One entry means that no staged copy or backup was left beside the running application.
        EXPECT_EQ(entries(parent.path()), QStringList{"Kestravine.app"}) << c.what;
        EXPECT_EQ(quits, 0) << c.what;
        EXPECT_TRUE(opened.isEmpty()) << c.what;
    }
    // A damaged archive whose list still matches it: the unpack fails.
    const QString path = logs.file("broken.tar.xz");
    ASSERT_TRUE(writeTar(path, app15));
    QByteArray broken = readAll(path);
    // Takes the last 40 bytes off the compressed file. The hash below is made from the shortened
    // file, so signature and hash both match and the damage shows when the archive is unpacked.
    broken.truncate(broken.size() - 40);
    server.serve(QStringLiteral("/download/Kestravine.tar.xz"), broken);
    // Written with a space and an asterisk before the name, the form checksum tools use for binary
    // mode. Reaching the unpack error shows that such a line is understood too.
    const QByteArray list = QCryptographicHash::hash(broken, QCryptographicHash::Sha256).toHex() + " *Kestravine.tar.xz\n";
    server.serve(QStringLiteral("/download/SHA256SUMS.txt"), list);
    server.serve(QStringLiteral("/download/SHA256SUMS.txt.sig"), key.sign(list));
    install();
    EXPECT_EQ(errorText(), processText);
    EXPECT_EQ(entries(temp.path()), QStringList());
    // No key pinned: nothing can be verified.
    publish(app15);
    remake([](UM::Options& o) { o.publicKey = QByteArray(); });
    install();
    EXPECT_EQ(errorText(), UpdateError::signatureFailed().errorDescription());
}

TEST_F(InstallTest, AnUppercaseHashInTheListIsAccepted) {
    // This is the file SetUp() published, so its hash belongs to the archive being served.
    const QByteArray archive = readAll(logs.file("archive.tar.xz"));
    // Only the hex digits are put in upper case; the file name keeps its spelling, because the
    // line is found by it.
    const QByteArray list = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toUpper() + "  Kestravine.tar.xz\n";
    server.serve(QStringLiteral("/download/SHA256SUMS.txt"), list);
    server.serve(QStringLiteral("/download/SHA256SUMS.txt.sig"), key.sign(list));
    // Leads to the manual install, so that an accepted hash ends in a state that can be checked
    // without running the swap script.
    remake([](UM::Options& o) { o.canReplaceIn = [](const QString&) { return false; }; });
    install();
    EXPECT_EQ(updates->state(), UM::State(UM::ManualInstallOpened{release})) << errorText().toStdString();
}

TEST_F(InstallTest, CancellingTheDownloadOffersTheReleaseAgain) {
    Route held;
    held.body = QByteArray(100000, 'x');
    held.cutAfter = 1000;
    held.afterCut = Route::AfterCut::hold;
    server.route(QStringLiteral("/download/Kestravine.tar.xz"), held);
    // Started by hand, because install() waits for an ending and this download is held open.
    updates->setState(UM::Available{release});
    updates->installAvailableUpdate();
    ASSERT_TRUE(settle([&] {
        const auto* d = std::get_if<UM::Downloading>(&updates->state());
        // Progress above 0 means that data has arrived, so there is a work folder with a partial
        // file for the cancel to remove.
        return d && d->progress > 0;
    }));
    updates->cancelDownload();
    EXPECT_EQ(updates->state(), UM::State(UM::Available{release}));
    EXPECT_EQ(entries(temp.path()), QStringList());
}

TEST_F(InstallTest, NoTemporaryFolderIsTheGenericFailure) {
    // Qt reports no temporary folder at all when TMPDIR names a missing one; nothing may go elsewhere.
    tmpdir.reset();
    tmpdir = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(temp.file("missing")));
    updates->setState(UM::Available{release});
    updates->installAvailableUpdate();
    // Checked without waiting: the missing folder ends the installation inside
    // installAvailableUpdate(), before any request.
    EXPECT_EQ(errorText(), UM::kInstallFailedText);
    EXPECT_FALSE(server.wasAsked(QStringLiteral("/download/Kestravine.tar.xz")));
    EXPECT_EQ(entries(temp.path()), QStringList());
}

TEST_F(InstallTest, StopAtQuitEndsTheInstallationAndRemovesItsFolder) {
    // Stopped while the checksum list is on its way: the work folder goes at once.
    Route stall;
    stall.stall = true;
    server.route(QStringLiteral("/download/SHA256SUMS.txt"), stall);
    updates->setState(UM::Available{release});
    updates->installAvailableUpdate();
    // The list is asked for after the archive has arrived, so at this moment the work folder holds
    // a finished download and the flow is waiting for the network.
    ASSERT_TRUE(settle([&] { return server.wasAsked(QStringLiteral("/download/SHA256SUMS.txt")); }));
    ASSERT_EQ(entries(temp.path()).size(), 1);
    updates->stop();
    EXPECT_EQ(entries(temp.path()), QStringList());

    // Stopped while the worker unpacks or copies: it removes what it made, the staged copy too.
    TempDir work;
    // makeInstallPlan() is called directly here, on the test's own thread. That allows the stop to
    // come at an exact point, which a worker running beside the test would not.
    UM::PlanInput input;
    input.workFolder = work.file(QStringLiteral("Kestravine-Update-0F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6"));
    input.mountPoint = input.workFolder + "/mount";
    input.archive = input.workFolder + "/Kestravine.tar.xz";
    // The caller provides the folder to unpack into and the archive, so both must exist before the
    // plan is made.
    ASSERT_TRUE(QDir().mkpath(input.mountPoint));
    ASSERT_TRUE(writeTar(input.archive, appEntries(kId, QStringLiteral("1.5"), log, QStringLiteral("new"))));
    input.expectedIdentifier = kId;
    input.currentVersion = QStringLiteral("1.4");
    input.releaseVersion = QStringLiteral("1.5");
    input.runningApp = appPath;
    input.runningIsApp = true;
    // The plan asks this once the release is unpacked and checked, which makes it a convenient
    // moment for the quit. Answering true leaves the stop as the one reason not to go on with the
    // copy.
    input.canReplaceIn = [&](const QString&) {
        input.stop->stop(); // the quit comes just before the copy
        return true;
    };
    const auto plan = UM::makeInstallPlan(input);
    ASSERT_TRUE(std::holds_alternative<UpdateFailure>(plan));
    // The stop must come back as a cancellation, not as one of the errors that carry a text for
    // the user.
    EXPECT_TRUE(std::holds_alternative<CancellationError>(std::get<UpdateFailure>(plan)));
    // The whole work folder is gone, including the archive and the mount folder that the test
    // itself had put there.
    EXPECT_EQ(entries(work.path()), QStringList());
    EXPECT_EQ(entries(parent.path()), QStringList{"Kestravine.app"});
}

// Screenshots and screencasts saved by the desktops' own tools under their default names, in a
// folder watched for real (inotify, the monitor thread): what is recorded, and with which evidence.
#include "CaptureWorkerFixture.h"
#include "sources/CaptureFileMonitor.h"

#include <QTest>

#include <filesystem>

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;
using Kind = CaptureFile::Kind;
using Change = CaptureFile::Change;

namespace {

struct DesktopNamesTest : ::testing::Test {
    LaggingClock clock;
    TempDir tmp;
    std::string root = fs::canonical(tmp.path().toStdString()).string();
    CaptureFileMonitor monitor{clock, Micros(100'000)};
    QList<CaptureFile> files;

    void SetUp() override {
        fs::create_directories(at("Pictures"));
        fs::create_directories(at("Videos"));
        int discovered = 0;
        // Whatever languages the machine running the test has: the English names.
        monitor.setCaptureNames(DesktopCaptureNames::english());
        monitor.onEvents = [this](const QList<CaptureFile>& f) { files += f; };
        monitor.onAccess = [&discovered](const QString&, CaptureFileMonitor::Access) { ++discovered; };
        ASSERT_TRUE(monitor.start(QUrl::fromLocalFile(QString::fromStdString(root)), {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return discovered >= 2; }, 10'000)) << "the watch is up";
        monitor.onAccess = nullptr;
    }
    std::string at(const std::string& rel) const { return root + "/" + rel; }
    QList<CaptureFile> recordsOf(const std::string& rel) const {
        QList<CaptureFile> out;
        for (const CaptureFile& f : files)
            if (f.path == QString::fromStdString(at(rel))) out << f;
        return out;
    }
    bool waitFor(const std::string& rel, int count = 1) {
        return QTest::qWaitFor([&] { return recordsOf(rel).size() >= count; }, 10'000);
    }
};

TEST_F(DesktopNamesTest, DefaultNamesOfTheDesktopToolsAreRecordedAndLookalikesAreNot) {
    // Written first, so that their batches are handled before the last file that is waited for.
    const char* ignored[] = {"Pictures/Screenshots/my screenshot.png", "Pictures/screenshots.png",
                             "Pictures/Bildschirmfoto vom 2026-12-16 21-46-43.png", "Videos/holiday.webm",
                             "Pictures/Screenshot from 2026-12-16 21-46-43.txt", "Documents/Screenshot of invoice.pdf",
                             "Videos/Screencast from 2026-12-16 21-46-43.mov"};
    for (const char* name : ignored) writeFile(at(name), "content");
    fs::create_directories(at("Pictures/Screenshot"));              // a folder by that name
    writeFile(at("Pictures/Screenshot from 2026-12-16 21-46-50.png"), ""); // nothing in it yet

    const struct {
        const char* name;
        Kind kind;
        QString evidence;
    } saved[] = {
        {"Pictures/Screenshots/Screenshot from 2026-12-16 21-46-43.png", Kind::screenshot,
         CaptureFile::kScreenshotNameEvidence},                                                     // GNOME
        {"Pictures/Screenshot_20261216_214643.png", Kind::screenshot, CaptureFile::kScreenshotNameEvidence}, // KDE
        {"Pictures/Screenshot_2026-12-16_21-46-43.jpg", Kind::screenshot, CaptureFile::kScreenshotNameEvidence}, // Xfce
        {"Videos/Screencasts/Screencast from 2026-12-16 21-46-43.webm", Kind::recording, CaptureFile::kNameEvidence},
        {"Videos/Screencast_20261216_214643.webm", Kind::recording, CaptureFile::kNameEvidence},
    };
    for (const auto& s : saved) writeFile(at(s.name), "\x89PNG....");
    for (const auto& s : saved) {
        ASSERT_TRUE(waitFor(s.name)) << s.name;
        const CaptureFile f = recordsOf(s.name).front();
        EXPECT_EQ(f.kind, s.kind) << s.name;
        EXPECT_EQ(f.evidence, s.evidence) << s.name;
        EXPECT_EQ(f.change, Change::created) << s.name;
        EXPECT_GT(f.byteCount, 0) << s.name;
    }
    for (const char* name : ignored) EXPECT_TRUE(recordsOf(name).isEmpty()) << name;
    EXPECT_TRUE(recordsOf("Pictures/Screenshot").isEmpty());
    EXPECT_TRUE(recordsOf("Pictures/Screenshot from 2026-12-16 21-46-50.png").isEmpty()) << "empty: not yet";

    // The empty one gets its content a moment later: still its creation.
    writeFile(at("Pictures/Screenshot from 2026-12-16 21-46-50.png"), "pixels");
    ASSERT_TRUE(waitFor("Pictures/Screenshot from 2026-12-16 21-46-50.png"));
    EXPECT_EQ(recordsOf("Pictures/Screenshot from 2026-12-16 21-46-50.png").front().change, Change::created);
}

TEST_F(DesktopNamesTest, AGrowingScreencastIsCreatedThenModified) {
    const std::string rec = "Videos/Screencasts/Screencast from 2026-12-16 21-46-43.webm";
    writeFile(at(rec), ""); // the recorder opens the file before the first frames
    writeFile(at(rec), "frame 1");
    ASSERT_TRUE(waitFor(rec));
    EXPECT_EQ(recordsOf(rec).front().change, Change::created);
    writeFile(at(rec), "frame 1, frame 2");
    ASSERT_TRUE(waitFor(rec, 2));
    EXPECT_EQ(recordsOf(rec)[1].change, Change::modified);
    EXPECT_EQ(recordsOf(rec)[1].evidence, CaptureFile::kNameEvidence);
}

TEST_F(DesktopNamesTest, TheTagStillWinsOverTheName) {
    const std::string shot = "Pictures/Screenshot from 2026-12-16 21-46-43.png";
    const std::string hidden = "Pictures/.Screenshot from 2026-12-16 21-46-43.png";
    writeFile(at(hidden), "pixels");
    setTag(at(hidden), true);
    fs::rename(at(hidden), at(shot));
    ASSERT_TRUE(waitFor(shot));
    EXPECT_EQ(recordsOf(shot).front().evidence, CaptureFile::kTagEvidence);
    EXPECT_EQ(recordsOf(shot).front().change, Change::created);
}

} // namespace

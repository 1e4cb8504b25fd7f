// A screenshot saved into a watched folder, through real inotify and the capture monitor's thread,
// becomes a history event, a sound and an alert in the model.
#include "ModelFixture.h"
#include "sources/CaptureWorkerFixture.h"

#include "core/CaptureFileWatch.h"
#include "core/HistoryFiles.h"
#include "platform/PathText.h"

#include <QTest>

#include <filesystem>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// The fixture puts the real file watch in place of the watcher double. Its results come from
// another thread in real time, so the tests wait with qWaitFor, which keeps the Qt event loop
// running and returns once the condition holds; 10 seconds is only the upper limit.
class CaptureEndToEndTest : public ModelFixture {
protected:
    CaptureEndToEndTest() {
        // The temporary folder may itself lie behind a link. Coverage is keyed by the resolved
        // path, so the expected paths have to be built from the canonical one.
        home = QString::fromStdString(fs::canonical(dir.path().toStdString()).string()) + "/home";
        fs::create_directories((home + "/Pictures/Screenshots").toStdString());
        captureWatcher = std::make_unique<CaptureFileWatch>(
            std::make_unique<CaptureFileMonitor>(monitorClock, Micros(100'000)));
        // The home and the watcher must be set before this call, which builds the model the tests
        // use.
        makeModel();
        model->start();
    }
    // Saved as screenshot tools do: written hidden, tagged, then renamed into place.
    static void saveShot(const QString& path) {
        const fs::path p = path.toStdString();
        const std::string hidden = (p.parent_path() / ("." + p.filename().string())).string();
        writeFile(hidden, "png bytes");
        setTag(hidden, true);
        // A rename within one folder makes the file appear under its final name in a single step,
        // with content and tag already in place.
        fs::rename(hidden, p);
    }
    LaggingClock monitorClock;
};

TEST_F(CaptureEndToEndTest, ASavedScreenshotBecomesAnEventASoundAndAnAlert) {
    const QString folder = home + "/Pictures/Screenshots";
    // Given through a link and with a trailing "/": the coverage still has one entry for the folder.
    const QString link = home + "/shots";
    fs::create_directory_symlink(folder.toStdString(), link.toStdString());
    settings.setScreenshotFolder(link + "/");
    ASSERT_TRUE(model->captureStreamRunning()) << model->captureProblem().value_or("").toStdString();
    // The probe answers later, from the watcher's side, so its result is waited for and not read
    // at once.
    model->checkCaptureAccess(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->captureCoverage().value(folder) == AppModel::Access::readable; }, 10'000));
    EXPECT_EQ(model->captureCoverage().keys(), QStringList{folder});

    saveShot(folder + "/Screenshot 1.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->events().isEmpty(); }, 10'000));
    const WatchEvent e = store->events().first();
    EXPECT_EQ(e.device, DeviceKind::screenshot);
    EXPECT_EQ(e.title, "Screenshot saved");
    // The text shown shortens the home folder to "~", while the stored capture keeps the full
    // path.
    EXPECT_EQ(e.detail, "~/Pictures/Screenshots/Screenshot 1.png");
    ASSERT_TRUE(e.captureFile);
    EXPECT_EQ(e.captureFile->path, folder + "/Screenshot 1.png");
    EXPECT_EQ(e.captureFile->evidence, CaptureFile::kTagEvidence);
    // The event is dated by the model's clock, not by the file's own time.
    EXPECT_EQ(e.start, clock.now());
    EXPECT_EQ(screenshotSound->plays, 1);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].captureKind, CaptureFile::Kind::screenshot);
    EXPECT_EQ(alerts[0].title(), "Screenshot saved");
}

// A folder whose name is not UTF-8: probed, watched and stored under its own bytes.
TEST_F(CaptureEndToEndTest, AFolderNamedInOtherBytesIsProbedWatchedAndStoredAsItIs) {
    // The byte 0xE9 followed by "t" is not valid UTF-8, so an ordinary conversion to QString would
    // lose it.
    const std::string bytes = (home + "/Pictures/").toStdString() + "Bilder \xe9t\xe9";
    fs::create_directories(bytes);
    // pathText gives a text form from which pathBytes can restore the same bytes, as the check on
    // the stored path shows.
    const QString folder = pathText(bytes);
    settings.setScreenshotFolder(folder);
    ASSERT_TRUE(model->captureStreamRunning()) << model->captureProblem().value_or("").toStdString();
    model->checkCaptureAccess(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->captureCoverage().value(folder) == AppModel::Access::readable; }, 10'000));

    // The steps of saveShot are repeated on raw bytes, because its toStdString() would write the
    // name out as UTF-8 and miss this folder.
    writeFile(bytes + "/.shot.png", "png bytes");
    setTag(bytes + "/.shot.png", true);
    fs::rename(bytes + "/.shot.png", bytes + "/shot.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->events().isEmpty(); }, 10'000));
    ASSERT_TRUE(store->events().first().captureFile);
    const QString path = store->events().first().captureFile->path;
    EXPECT_EQ(pathBytes(path), bytes + "/shot.png");

    const QByteArray file = HistoryFiles::encodeEvents(store->events());
    // Both decoders must return the very same path text, or the file could no longer be found by
    // its bytes after the history is reloaded.
    for (const auto& decoded : {HistoryFiles::decodeEvents(file), HistoryFiles::decodeEventsDirectly(file)}) {
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(decoded->first().captureFile);
        EXPECT_EQ(decoded->first().captureFile->path, path);
    }
}

} // namespace
} // namespace kv::test

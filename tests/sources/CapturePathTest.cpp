// Paths the worker reads: folders swapped for links since the event, and names that are not UTF-8.
#include "CaptureWorkerFixture.h"
#include "platform/PathText.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace kv;
using namespace kv::test;
namespace F = kv::FileEventFlag;
namespace fs = std::filesystem;
using Change = CaptureFile::Change;
using Problem = CaptureFileMonitor::Problem;

namespace {

struct CapturePathTest : CaptureWorkerTest {
    TempDir other;
    std::string outside = fs::canonical(other.path().toStdString()).string();
    void SetUp() override {
        CaptureWorkerTest::SetUp();
        for (const char* name : {"shot.png", "c/shot.png", "x.png"}) {
            writeFile(outside + "/" + name);
            setTag(outside + "/" + name, true);
        }
    }
    // Swaps the folder `rel` of the tree for a link to the outside folder, keeping it as `rel`.old.
    void swapForLink(const std::string& rel) {
        fs::create_directories(at(rel));
        fs::rename(at(rel), at(rel + ".old"));
        fs::create_directory_symlink(outside, at(rel));
    }
};

} // namespace

// The events were read while the folders were real; by the time the batch is handled they are links.
TEST_F(CapturePathTest, NothingIsReadThroughAFolderSwappedForALink) {
    swapForLink("a");
    fs::create_directories(at("b"));
    fs::create_directory_symlink(outside, at("b/c.link"));
    fs::create_directories(at("d"));
    swapForLink("d/e");
    const FileEventBatch batch = {
        {at("a/shot.png"), kCreated},         // the link is the file's folder
        {at("d/e/c/shot.png"), kModified},    // the link is further up
        {at("b/c.link/x.png"), kCreated},     // an event path that never was real leads nowhere either
        {at("a"), F::mustScanSubDirs | F::itemIsDir},
        {at("d/e"), F::itemRenamed | F::itemIsDir},
    };
    worker->process(batch);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].files.isEmpty());
    EXPECT_TRUE(deliveries[0].access.isEmpty());
    EXPECT_EQ(deliveries[0].problem, Problem::dropped);
}

TEST_F(CapturePathTest, AKnownFileWhoseFolderIsSwappedForALinkIsFollowedToWhereItReallyIs) {
    writeFile(at("k/x.png"));
    setTag(at("k/x.png"), true);
    ASSERT_EQ(run({{at("k/x.png"), kCreated}}).size(), 1);
    fs::rename(at("k"), at("k.old"));
    fs::create_directory_symlink(outside, at("k"));
    const auto files = run({{at("k"), F::itemRenamed | F::itemIsDir}, {at("k.old"), F::itemRenamed | F::itemIsDir}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::renamed);
    EXPECT_EQ(files[0].path, q("k.old/x.png"));
    EXPECT_EQ(files[0].previousPath, q("k/x.png"));
}

// A name's bytes are kept in the record, through the history file's JSON, so that after a restart
// the seeded entry still names the file and its deletion is matched.
TEST_F(CaptureWorkerTest, NamesThatAreNotUtf8KeepTheirBytesThroughTheHistory) {
    const std::string name = "shot \xff\xe9t\xe9.png";
    writeFile(at(name));
    setTag(at(name), true);
    auto files = run({{at(name), kCreated}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pathBytes(files[0].path), at(name));

    const QByteArray stored = QJsonDocument(files[0].toJson()).toJson(QJsonDocument::Compact);
    const auto back = CaptureFile::fromJson(QJsonDocument::fromJson(stored).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, files[0].path);
    WatchEvent e;
    e.start = clock.now();
    e.captureFile = *back;
    make({e});
    EXPECT_EQ(worker->known().count(at(name)), 1u);

    std::filesystem::remove(at(name));
    files = run({{at(name), F::itemRemoved | F::itemIsFile}});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].change, Change::deleted);
    EXPECT_EQ(files[0].path, back->path);
}

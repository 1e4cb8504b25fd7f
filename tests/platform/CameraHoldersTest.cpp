// Camera holders against a device folder of our own (plain files standing in for /dev/video*), held
// open by real child processes; opening and closing reach the source through inotify.
#include "platform/linux/sensorlog/CameraHolders.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

const QString kHolder = QStringLiteral(KV_BUILD_DIR "/helpers/file_holder");

// A child holding files open until its standard input closes.
std::unique_ptr<QProcess> hold(const QStringList& files, const QString& program = kHolder) {
    auto p = std::make_unique<QProcess>();
    p->start(program, files);
    EXPECT_TRUE(p->waitForStarted(5000));
    EXPECT_TRUE(p->waitForReadyRead(5000));
    EXPECT_EQ(p->readLine().trimmed(), "ready");
    return p;
}

void release(QProcess& p) {
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(5000));
}

QString identityOf(const QProcess& p) {
    return identifyProcess(QStringLiteral("/proc"), static_cast<pid_t>(p.processId()), DesktopExecIndex::shared())->appId;
}

class Cameras : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"video0", "video1", "audio0"}) {
            QFile f(dev.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        source = std::make_unique<CameraHolders>(dev.path(), QStringLiteral("/proc"), sched);
        source->onChange = [this](const QList<SensorUser>& u) {
            users = u;
            ++changes;
        };
    }
    // Waits for the events, never for the rescan timer (virtual time does not move here).
    bool usersBecome(const QList<SensorUser>& expected) {
        return QTest::qWaitFor([&] { return users == expected; }, 5000);
    }

    TempDir dev;
    ManualClock clock;
    ManualScheduler sched{clock};
    std::unique_ptr<CameraHolders> source;
    QList<SensorUser> users{{"unset", ""}};
    int changes = 0;
};

} // namespace

TEST_F(Cameras, OpeningAndClosingANodeIsToldAtOnce) {
    source->start();
    EXPECT_EQ(users, QList<SensorUser>{});
    EXPECT_EQ(sched.intervalOf(1), CameraHolders::kRescan);

    auto other = hold({dev.file("audio0")}); // not a video node
    auto holder = hold({dev.file("video1")});
    const QString id = identityOf(*holder);
    ASSERT_TRUE(usersBecome({{id, id}}));

    release(*holder);
    EXPECT_TRUE(usersBecome({}));
    release(*other);
}

TEST_F(Cameras, HoldersFoundAtStartAndOnNodesThatAppearLater) {
    auto first = hold({dev.file("video0")});
    source->start();
    const QString id = identityOf(*first);
    EXPECT_EQ(users, (QList<SensorUser>{{id, id}}));

    QFile late(dev.file("video7"));
    ASSERT_TRUE(late.open(QIODevice::WriteOnly));
    late.close();
    const auto pids = [&] { return CameraHolders::holders("/proc", {dev.file("video0"), dev.file("video7")}); };
    auto second = hold({dev.file("video7")});
    EXPECT_EQ(pids(), (std::set<pid_t>{pid_t(first->processId()), pid_t(second->processId())}));

    release(*first);
    // The node that appeared later is watched too: its holder alone remains.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pids() == std::set<pid_t>{pid_t(second->processId())}; }, 5000));
    EXPECT_TRUE(usersBecome({{id, id}}));
    release(*second);
    EXPECT_TRUE(usersBecome({}));
}

// Also a daemon whose file an upgrade replaced while it runs (its executable then reads
// "<path> (deleted)").
TEST_F(Cameras, TheMediaServersThemselvesAreNotApps) {
    TempDir bin;
    const QString server = bin.file("pipewire"), upgraded = bin.file("wireplumber");
    ASSERT_TRUE(QFile::copy(kHolder, server) && QFile::copy(kHolder, upgraded));
    auto daemon = hold({dev.file("video0")}, server);
    auto upgradedDaemon = hold({dev.file("video0")}, upgraded);
    ASSERT_TRUE(QFile::remove(upgraded));
    EXPECT_EQ(CameraHolders::holders("/proc", {dev.file("video0")}), std::set<pid_t>{});
    auto app = hold({dev.file("video0")});
    EXPECT_EQ(CameraHolders::holders("/proc", {dev.file("video0")}), std::set<pid_t>{pid_t(app->processId())});
    release(*app);
    release(*upgradedDaemon);
    release(*daemon);
}

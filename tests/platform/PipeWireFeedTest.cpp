// The log tool against a PipeWire desktop of the test's own (daemon, session manager, Pulse server and
// session bus as real processes): microphone users behind PipeWire's Pulse server, screen casts and
// cameras used through PipeWire, named by the attribution rule; the first line; the daemon's restart.
// Sources and consumers are real gstreamer pipelines; every wait is on an event, with a wide limit.
#include "platform/linux/ProcessIdentity.h"
#include "sources/SensorLogMonitor.h"
#include "support/PipeWireServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::test;
using Key = SensorLogMonitor::Key;

namespace {

const QString kTool = QStringLiteral(KV_LOG_PROGRAM);
const QString kPortal = QStringLiteral(KV_BUILD_DIR "/helpers/portal_stand_in");
const QString kSandboxed = QStringLiteral(KV_BUILD_DIR "/helpers/sandboxed");
const QString kUpgradedRecorder = QStringLiteral(KV_BUILD_DIR "/helpers/upgraded_recorder");
constexpr int kWaitMs = 20000;

QString identityOf(qint64 pid) {
    const auto id = identifyProcess(QStringLiteral("/proc"), pid_t(pid), DesktopExecIndex::shared());
    return id ? id->appId : QString();
}

class PipeWireDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no PipeWire daemon could start: " << server.why().toStdString();
    }
    void TearDown() override {
        for (auto& p : children) PipeWireServer::end(*p);
        PipeWireServer::end(tool);
    }

    QProcess* keep(std::unique_ptr<QProcess> p) {
        children.push_back(std::move(p));
        return children.back().get();
    }

    // `dataHome`, when given, holds the desktop entries the tool reads.
    void startTool(const QString& dataHome = {}) {
        QProcessEnvironment env = server.environment();
        if (!dataHome.isEmpty()) env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        const QString noDevices = server.runtimeDir() + QStringLiteral("/no-devices");
        QDir().mkpath(noDevices);
        env.insert(QStringLiteral("KESTRAVINE_LOG_DEVICES"), noDevices);
        tool.setProcessEnvironment(env);
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start(kTool, SensorLogMonitor::arguments());
        ASSERT_TRUE(tool.waitForStarted(5000));
    }

    // Reads the lines written so far; the number read.
    int readLines() {
        int n = 0;
        while (tool.canReadLine()) {
            const QByteArray line = tool.readLine().chopped(1);
            const auto s = SensorLogMonitor::snapshotOfLine(line);
            EXPECT_TRUE(s && s->isActivity()) << line.toStdString();
            if (!s) continue;
            latest = QStringList();
            for (const Key& k : s->orderedKeys()) *latest << k.id();
            ++lines;
            ++n;
        }
        return n;
    }
    // Waits until the latest line satisfies `wanted`.
    bool waitFor(const std::function<bool(const QStringList&)>& wanted, int ms = kWaitMs) {
        readLines();
        if (latest && wanted(*latest)) return true;
        return QTest::qWaitFor([&] { return readLines() > 0 && wanted(*latest); }, ms);
    }
    bool waitForSet(const QStringList& keys, int ms = kWaitMs) {
        return waitFor([&](const QStringList& l) { return l == keys; }, ms);
    }
    std::string shown() const { return latest ? latest->join(u' ').toStdString() : "<no line>"; }

    // A screen-cast source as the wlroots portal makes it; its node id.
    std::uint32_t screenCast(const QString& name = QStringLiteral("xdpw-stream-test")) {
        std::uint32_t node = 0;
        QProcess* p = keep(server.videoSource(name, {}, node));
        EXPECT_EQ(p->state(), QProcess::Running);
        return node;
    }
    // A pipewire-pulse source to record from ("mic0") and an output whose monitor can be recorded.
    bool soundDevices() {
        return server.run(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=mic0", "media.class=Audio/Source/Virtual"})
            && server.run(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=out0"})
            && QTest::qWaitFor([&] { return server.run(QStringLiteral("pactl"), {"list", "short", "sources"}).value_or("").contains("mic0"); }, kWaitMs);
    }
    QProcess* record(const QString& program, const QString& device) {
        return keep(server.spawn(program, {QStringLiteral("--record"), QStringLiteral("--device=") + device, QStringLiteral("/dev/null")}));
    }

    PipeWireServer server;
    QProcess tool;
    std::vector<std::unique_ptr<QProcess>> children;
    std::optional<QStringList> latest;
    int lines = 0;
};

} // namespace

// Behind PipeWire's Pulse server every client's socket pid is that server's: each recorder must still be
// named after its own program, and two programs are two entries.
TEST_F(PipeWireDesktop, TwoRecordersThroughThePulseServerAreTwoEntriesAndAMonitorRecordingIsNone) {
    ASSERT_TRUE(soundDevices());
    // A second recording program: pacat under another name.
    const QString second = server.runtimeDir() + QStringLiteral("/other-recorder");
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("pacat")), second));
    startTool();
    ASSERT_TRUE(waitForSet({}));

    QProcess* monitor = record(QStringLiteral("pacat"), QStringLiteral("out0.monitor"));
    QProcess* first = record(QStringLiteral("pacat"), QStringLiteral("mic0"));
    QProcess* other = record(second, QStringLiteral("mic0"));
    const QString a = identityOf(first->processId()), b = identityOf(other->processId());
    ASSERT_EQ(a, QStringLiteral("pacat"));
    ASSERT_EQ(b, QStringLiteral("other-recorder"));
    EXPECT_TRUE(waitForSet({"mic|other-recorder", "mic|pacat"})) << shown();

    PipeWireServer::end(*first);
    PipeWireServer::end(*other);
    EXPECT_TRUE(waitForSet({})) << shown();
    EXPECT_EQ(monitor->state(), QProcess::Running); // still recording the output, unreported
}

// A recorder in a sandbox states its pid inside the sandbox, a number that on the host belongs to some
// other process; one that states a pid outright may name any process. Neither is named after that
// process: the sandboxed one by the application id the Pulse server read from its /.flatpak-info, the
// other by the program it is.
TEST_F(PipeWireDesktop, RecordersThatStateAnotherProcessAreNotNamedAfterIt) {
    ASSERT_TRUE(soundDevices());
    startTool();
    ASSERT_TRUE(waitForSet({}));

    // Another program of ours, whose pid the second recorder states.
    QProcess* bystander = keep(server.spawn(QStringLiteral("sleep"), {QStringLiteral("600")}));
    ASSERT_EQ(identityOf(bystander->processId()), QStringLiteral("sleep"));
    QProcessEnvironment env = server.environment();
    env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.process.id=%1").arg(bystander->processId()));
    auto misstating = std::make_unique<QProcess>();
    misstating->setProcessEnvironment(env);
    misstating->start(QStringLiteral("pacat"), {QStringLiteral("--record"), QStringLiteral("--device=mic0"), QStringLiteral("/dev/null")});
    ASSERT_TRUE(misstating->waitForStarted());
    QProcess* recorder = keep(std::move(misstating));
    EXPECT_TRUE(waitForSet({"mic|pacat"})) << shown();
    PipeWireServer::end(*recorder);
    EXPECT_TRUE(waitForSet({})) << shown();

    QProcess* sandboxed = keep(server.spawn(kSandboxed, {QStringLiteral("org.example.Sandboxed"), QStringLiteral("pacat"), QStringLiteral("--record"),
                                                         QStringLiteral("--device=mic0"), QStringLiteral("/dev/null")}));
    QTest::qWaitFor([&] {
        readLines();
        return (latest && !latest->isEmpty()) || sandboxed->state() != QProcess::Running;
    }, kWaitMs);
    if (sandboxed->state() != QProcess::Running && sandboxed->exitCode() == 77)
        GTEST_SKIP() << "no pid and mount namespace can be made here (the sandbox needs root)";
    ASSERT_EQ(sandboxed->state(), QProcess::Running);
    EXPECT_TRUE(waitForSet({"mic|org.example.Sandboxed"})) << shown();
    PipeWireServer::end(*sandboxed);
    EXPECT_TRUE(waitForSet({})) << shown();
}

// A package upgrade replaces the file of a program while it records: libpulse then states its binary as
// "<name> (deleted)", while the process runs the program its desktop entry names. It is that
// application before the upgrade and after it.
TEST_F(PipeWireDesktop, AProgramUpgradedWhileItRecordsKeepsItsDesktopIdentity) {
    ASSERT_TRUE(soundDevices());
    const QString data = server.runtimeDir() + QStringLiteral("/data");
    const QString program = data + QStringLiteral("/bin/kvrec");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/bin")) && QDir().mkpath(data + QStringLiteral("/applications")));
    QFile entry(data + QStringLiteral("/applications/org.example.Recorder.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(program) + " %U\n");
    entry.close();
    startTool(data);
    ASSERT_TRUE(waitForSet({}));

    for (const bool upgraded : {false, true}) {
        SCOPED_TRACE(upgraded ? "upgraded" : "as installed");
        QFile::remove(program);
        ASSERT_TRUE(QFile::copy(kUpgradedRecorder, program));
        QStringList args{QStringLiteral("mic0")};
        if (upgraded) args.prepend(QStringLiteral("--upgraded"));
        QProcess* recorder = keep(server.spawn(program, args));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->canReadLine() || recorder->state() != QProcess::Running; }, kWaitMs));
        ASSERT_EQ(recorder->readLine().trimmed(), "recording") << recorder->readAllStandardError().toStdString();
        EXPECT_EQ(QFile::exists(program), !upgraded);
        EXPECT_TRUE(waitForSet({"mic|org.example.Recorder"})) << shown();
        PipeWireServer::end(*recorder);
        EXPECT_TRUE(waitForSet({})) << shown();
    }
}

TEST_F(PipeWireDesktop, TheFirstLineHoldsWhatIsAlreadyInUse) {
    ASSERT_TRUE(soundDevices());
    QProcess* recorder = record(QStringLiteral("pacat"), QStringLiteral("mic0"));
    const std::uint32_t node = screenCast();
    ASSERT_NE(node, 0u);
    QProcess* consumer = keep(server.videoConsumer(node));
    // Both uses are in the graph before the tool starts.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !server.objects(QStringLiteral("Link"), {QStringLiteral("link.output.node = \"%1\"").arg(node)}).isEmpty()
            && !server.run(QStringLiteral("pactl"), {"list", "short", "source-outputs"}).value_or("").isEmpty();
    }, kWaitMs));
    const QString consumerId = identityOf(consumer->processId());
    ASSERT_EQ(identityOf(recorder->processId()), QStringLiteral("pacat"));

    startTool();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.canReadLine(); }, kWaitMs));
    readLines();
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(latest, QStringList({"mic|pacat", "screen|" + consumerId})) << shown();
}

// A screen cast consumed by a program, by a program through the portal's connection (with and without an
// application id), and by a program that writes a portal application id on itself.
TEST_F(PipeWireDesktop, ScreenCastConsumersAreNamedByTheAttributionRule) {
    const std::uint32_t node = screenCast();
    ASSERT_NE(node, 0u);
    startTool();
    ASSERT_TRUE(waitForSet({}));

    struct Case {
        const char* what;
        std::function<std::pair<QProcess*, QString>()> consume; // the consumer and the name it must get
    };
    const std::vector<Case> cases = {
        {"direct", [&] {
             QProcess* p = keep(server.videoConsumer(node));
             return std::pair{p, identityOf(p->processId())};
         }},
        {"forged portal id", [&] {
             QProcess* p = keep(server.videoConsumer(node, {"pipewire.access.portal.app_id=org.example.Forged",
                                                            "pipewire.access=portal", "pipewire.sec.pid=1"}));
             return std::pair{p, identityOf(p->processId())};
         }},
        {"portal, sandboxed app", [&] {
             QProcess* p = keep(server.spawn(kPortal, {QStringLiteral("org.example.Viewer"), QString::number(node)}));
             return std::pair{p, QStringLiteral("org.example.Viewer")};
         }},
        {"portal, unsandboxed app", [&] {
             QProcess* p = keep(server.spawn(kPortal, {QString(), QString::number(node)}));
             // Named after the consumer the portal handed the connection to, not the portal.
             if (!p->waitForReadyRead(kWaitMs)) return std::pair{p, QStringLiteral("<no consumer>")};
             return std::pair{p, identityOf(p->readLine().trimmed().toLongLong())};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [consumer, name] = c.consume();
        ASSERT_FALSE(name.isEmpty());
        EXPECT_NE(name, QStringLiteral("org.example.Forged"));
        EXPECT_TRUE(waitForSet({"screen|" + name})) << shown();
        consumer->closeWriteChannel();
        PipeWireServer::end(*consumer);
        EXPECT_TRUE(waitForSet({})) << shown();
    }
}

TEST_F(PipeWireDesktop, ACameraNodeCountsOnlyWhileConsumedAndItsEntryLeavesWithTheLink) {
    std::uint32_t node = 0;
    keep(server.videoSource(QStringLiteral("v4l2_input.test"), {"device.api=v4l2", "media.role=Camera"}, node));
    ASSERT_NE(node, 0u);
    startTool();
    ASSERT_TRUE(waitForSet({}));
    // An unconsumed camera is nobody's use, and a camera never counts as a screen cast.
    const int before = lines;

    QProcess* consumer = keep(server.videoConsumer(node));
    const QString name = identityOf(consumer->processId());
    EXPECT_TRUE(waitForSet({"camera|" + name})) << shown();
    EXPECT_EQ(lines, before + 1);

    // The link goes some 25 ms after its consumer and the entry must follow it within 100 ms (the
    // benchmark measures that); on a loaded machine the daemon itself may take longer, hence the margin.
    const QString link = QStringLiteral("link.output.node = \"%1\"").arg(node);
    ASSERT_FALSE(server.objects(QStringLiteral("Link"), {link}).isEmpty());
    QElapsedTimer clock;
    consumer->kill();
    consumer->waitForFinished(5000);
    clock.start();
    ASSERT_TRUE(waitForSet({})) << shown();
    const qint64 afterExit = clock.elapsed();
    EXPECT_LT(afterExit, 500) << "the entry left " << afterExit << " ms after the consumer";
}

TEST_F(PipeWireDesktop, AfterTheDaemonIsKilledAndStartedAgainTheToolReportsAgain) {
    std::uint32_t node = screenCast();
    ASSERT_NE(node, 0u);
    startTool();
    QProcess* consumer = keep(server.videoConsumer(node));
    ASSERT_TRUE(waitForSet({"screen|" + identityOf(consumer->processId())})) << shown();

    server.killDaemon();
    EXPECT_TRUE(waitForSet({})) << shown();
    for (auto& p : children) PipeWireServer::end(*p);
    children.clear();
    EXPECT_EQ(tool.state(), QProcess::Running);

    ASSERT_TRUE(server.start()) << server.why().toStdString();
    node = screenCast();
    ASSERT_NE(node, 0u);
    consumer = keep(server.videoConsumer(node));
    EXPECT_TRUE(waitForSet({"screen|" + identityOf(consumer->processId())})) << shown();
}

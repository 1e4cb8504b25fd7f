// The attribution rule for server clients and the shapes of screen casts and cameras, as tables of the
// properties the servers show (measured on PipeWire 0.3.65 with WirePlumber 0.4).
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/sensorlog/ClientAttribution.h"
#include "platform/linux/sensorlog/VideoGraph.h"

#include <QHash>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Answers each lookup from the table. A key the row doesn't have gives a null QString, so an
// absent property and an empty one both come out as isEmpty().
ClientAttribution attribute(const QHash<QString, QString>& props) {
    return attributeClient([&](const char* key) { return props.value(QString::fromLatin1(key)); });
}

} // namespace

// Expected values read as application id, pid, whether the client itself stated that pid, and the
// executable it named. An id comes with pid 0, since the id alone settles who the client is.
TEST(ClientAttribution, TrustsOnlyWhatTheServerSetForTheClient) {
    struct Case {
        const char* what;
        QHash<QString, QString> props;
        ClientAttribution expected;
    };
    // In the forged row the access is "unrestricted", so the app id beside it is ignored and the
    // socket pid 300 wins over the claimed 400. For pipewire-pulse the socket pid 50 is passed
    // over and the claimed 500 is taken, marked as stated. A sandboxed pulse client without an app
    // id ends with nothing, because its claimed 15 counts only inside the sandbox.
    const std::vector<Case> cases = {
        {"portal with app id", {{"pipewire.access", "portal"}, {"pipewire.access.portal.app_id", "org.example.App"},
                                {"pipewire.sec.pid", "100"}, {"application.process.id", "200"}}, {"org.example.App", 0}},
        {"portal, unsandboxed", {{"pipewire.access", "portal"}, {"pipewire.access.portal.app_id", ""},
                                 {"pipewire.sec.pid", "100"}, {"application.process.id", "200"},
                                 {"application.process.binary", "viewer"}}, {{}, 200, true, "viewer"}},
        {"forged app id on a plain client", {{"pipewire.access", "unrestricted"}, {"pipewire.access.portal.app_id", "org.example.Forged"},
                                             {"pipewire.sec.pid", "300"}, {"application.process.id", "400"}}, {{}, 300}},
        {"pipewire-pulse client", {{"client.api", "pipewire-pulse"}, {"pipewire.sec.pid", "50"}, {"application.process.id", "500"},
                                   {"application.process.binary", "pacat"}}, {{}, 500, true, "pacat"}},
        // What pipewire-pulse shows for a client whose /.flatpak-info it read: the pid is the sandbox's.
        {"sandboxed pipewire-pulse client", {{"pipewire.access", "flatpak"}, {"pipewire.client.access", "flatpak"},
                                             {"pipewire.access.portal.app_id", "org.example.Sandboxed"},
                                             {"client.api", "pipewire-pulse"}, {"pipewire.sec.pid", "50"},
                                             {"application.process.id", "15"}, {"application.process.binary", "pacat"}},
         {"org.example.Sandboxed", 0}},
        {"sandboxed pipewire-pulse client without app id", {{"pipewire.access", "flatpak"}, {"client.api", "pipewire-pulse"},
                                                            {"pipewire.sec.pid", "50"}, {"application.process.id", "15"}}, {}},
        {"sandboxed native client without app id", {{"pipewire.access", "flatpak"}, {"pipewire.sec.pid", "310"},
                                                    {"application.process.id", "15"}}, {{}, 310}},
        {"direct client", {{"pipewire.access", "unrestricted"}, {"pipewire.sec.pid", "600"}, {"application.process.id", "601"}},
         {{}, 600}},
        {"PulseAudio client (no socket pid)", {{"application.process.id", "700"}}, {{}, 700, true, ""}},
        {"unreadable socket pid is not replaced by a claim", {{"pipewire.sec.pid", "x"}, {"application.process.id", "800"}}, {{}, 0}},
        {"claims with blanks or signs", {{"client.api", "pipewire-pulse"}, {"application.process.id", " 900"}}, {}},
        {"negative claim", {{"client.api", "pipewire-pulse"}, {"application.process.id", "-5"}}, {}},
        {"nothing", {}, {}},
    };
    // The row's label goes into the failure message, and the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(attribute(c.props), c.expected) << c.what;
}

// A stated pid is any process's number to the one who states it: it names only a process that runs the
// executable the client named, and otherwise the client goes by what it calls itself.
TEST(ClientAttribution, AStatedPidNamesOnlyAProcessRunningTheNamedExecutable) {
    // A real process gives /proc something to show. The 60 seconds outlast the checks and bound
    // its life if the test stops early.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    // Waiting comes first because processId() is 0 until the process has started.
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    const QString proc = QStringLiteral("/proc");
    const auto identity = identifyProcess(proc, pid_t(pid), DesktopExecIndex::shared());
    ASSERT_TRUE(identity);
    // The checks below compare claimed names with this one, so a different executable name here
    // would make them meaningless.
    ASSERT_EQ(identity->executable, "sleep");
    // The result when the pid is believed: the application id found for the process fills both
    // fields.
    const SensorUser byProcess{identity->appId, identity->appId};
    EXPECT_EQ(sensorUserOf({{}, pid, true, "sleep"}, proc, "recorder"), byProcess);
    // "pacat" is not what the pid runs, so the process is dropped and the client's own name is
    // used, with no application id.
    EXPECT_EQ(sensorUserOf({{}, pid, true, "pacat"}, proc, "pacat"), (SensorUser{{}, "pacat"}));
    // An empty executable name confirms nothing, so a stated pid without one is also dropped.
    EXPECT_EQ(sensorUserOf({{}, pid, true, ""}, proc, "Recorder"), (SensorUser{{}, "Recorder"}));
    EXPECT_EQ(sensorUserOf({{}, pid, false, ""}, proc, "recorder"), byProcess); // a socket pid
    // With an application id no process is needed: pid 0 is fine and the name "recorder" goes
    // unused.
    EXPECT_EQ(sensorUserOf({"org.example.App", 0}, proc, "recorder"), (SensorUser{"org.example.App", "org.example.App"}));
    sleeper.kill();
    // Collects the killed process before the QProcess is destroyed.
    sleeper.waitForFinished();
}

TEST(VideoGraph, ScreenCastsAndCamerasByShape) {
    using Shape = VideoGraph::Shape;
    struct Case {
        VideoGraph::Node node;
        Shape expected;
    };
    // The media class alone decides nothing: "obs-virtual" is a Video/Source yet ends as other,
    // and a cast-like name on a Stream/Input/Video is a consumer's. For a Video/Source, either the
    // device API or the "Camera" role is enough to make it a camera.
    const std::vector<Case> cases = {
        {{1, "Video/Source", "xdpw-stream-12", "", "", ""}, Shape::screenCast},
        {{1, "Video/Source", "xdph-streaming-3", "", "", ""}, Shape::screenCast},
        {{1, "Stream/Output/Video", "gnome-shell", "meta-screen-cast-src", "", ""}, Shape::screenCast},
        {{1, "Stream/Output/Video", "kwin-screencast-1", "kwin-screencast-1", "", ""}, Shape::screenCast},
        {{1, "Video/Source", "v4l2_input.pci-0000_00_14.0-usb-0_1_1.0", "", "v4l2", "Camera"}, Shape::camera},
        {{1, "Video/Source", "libcamera_input.x", "", "libcamera", ""}, Shape::camera},
        {{1, "Video/Source", "some-app", "", "", "Camera"}, Shape::camera},
        // A camera is never a screen cast, whatever its name.
        {{1, "Video/Source", "xdpw-stream-fake", "", "v4l2", ""}, Shape::camera},
        {{1, "Stream/Output/Video", "kwin-screencast-1", "", "", "Camera"}, Shape::other},
        {{1, "Video/Source", "obs-virtual", "", "", ""}, Shape::other},
        {{1, "Stream/Input/Video", "xdpw-stream-1", "", "", ""}, Shape::other},
    };
    // Two rows share the name kwin-screencast-1, so a failure there is told apart by the expected
    // shape.
    for (const Case& c : cases) EXPECT_EQ(VideoGraph::shapeOf(c.node), c.expected) << c.node.nodeName.toStdString();
}

// Nodes and links are keyed by their own ids, a node's first value is its client, and a link runs
// from source node to consumer node. The result holds client ids, those using screen casts first,
// then those using cameras.
TEST(VideoGraph, ConsumersAreOtherClientsLinkedFromASource) {
    VideoGraph g;
    g.nodes.insert(10, {1, "Video/Source", "xdpw-stream-1", "", "", ""});  // screen cast of client 1
    g.nodes.insert(11, {2, "Video/Source", "v4l2_input.cam", "", "v4l2", "Camera"}); // camera of client 2
    g.nodes.insert(20, {5, "Stream/Input/Video", "app", "", "", ""});
    g.nodes.insert(21, {6, "Stream/Input/Video", "app2", "", "", ""});
    g.nodes.insert(22, {1, "Stream/Input/Video", "self", "", "", ""}); // the cast's own client
    EXPECT_EQ(g.consumers(), VideoGraph::Consumers{});                  // nothing linked, nothing used
    g.links.insert(30, {10, 20});
    g.links.insert(31, {10, 20}); // a second link (another port) between the same nodes
    g.links.insert(32, {10, 22});
    g.links.insert(33, {11, 21});
    g.links.insert(34, {11, 99}); // a consumer node not (yet) listed
    // Links 30 and 31 both lead from the cast to node 20, so client 5 appears once. Link 32 ends
    // at client 1, which owns the cast, and is left out. Link 33 makes client 6 a camera user, and
    // link 34 adds nobody because node 99 is unknown.
    EXPECT_EQ(g.consumers(), (VideoGraph::Consumers{{5}, {6}}));
    g.links.remove(30);
    // Both parallel links have to go before client 5 stops counting. Link 32 still leaves the
    // cast, but only to its own client, so the first set becomes empty.
    g.links.remove(31);
    EXPECT_EQ(g.consumers(), (VideoGraph::Consumers{{}, {6}}));
}

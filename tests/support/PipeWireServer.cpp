/*
 * Builds one environment in the constructor and gives it to the PipeWire daemons and to the tools
 * and clients run beside them, so they meet in the same runtime folder. start() brings up the bus,
 * then PipeWire, then the two daemons that depend on it. Readiness is found by polling with
 * command-line tools through run() and objects(), and the video helpers need start() to have
 * succeeded first.
 */
#include "support/PipeWireServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace kv::test {

namespace {

// Limits each single wait, not start() as a whole.
constexpr int kStartMs = 60000;

void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

} // namespace

PipeWireServer::PipeWireServer() : runtime_(QStringLiteral("/tmp/kvpw-XXXXXX")) {
    const QString r = runtime_.path();
    // A runtime folder is expected to be open to its owner alone.
    QFile::setPermissions(r, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    // Inherited values would lead children to the sound server or display of the desktop running
    // the tests, or take precedence over the runtime folder set below.
    for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PIPEWIRE_REMOTE", "DISPLAY",
                             "WAYLAND_DISPLAY", "PIPEWIRE_RUNTIME_DIR"})
        env_.remove(QString::fromLatin1(name));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), r);
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), r + QStringLiteral("/config"));
    env_.insert(QStringLiteral("XDG_STATE_HOME"), r + QStringLiteral("/state"));
    // No system bus: nothing reaches the machine's own services.
    env_.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + r + QStringLiteral("/no-system-bus"));
    // WirePlumber loads these scripts in name order, so the 90 prefix puts the assignments after
    // the defaults that create the tables.
    writeFile(r + QStringLiteral("/config/wireplumber/main.lua.d/90-no-devices.lua"),
              "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n");
    writeFile(r + QStringLiteral("/config/wireplumber/bluetooth.lua.d/90-no-devices.lua"), "bluez_monitor.enabled = false\n");
}

PipeWireServer::~PipeWireServer() {
    // Clients go before the servers they use, the bus last. Waiting for each matters because the
    // temporary folder is removed once this body ends.
    for (QProcess* p : {&pulse_, &wireplumber_, &pipewire_, &bus_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->kill();
        p->waitForFinished(5000);
    }
}

// Success means only that the process was launched; start() checks separately that it answers.
// Each program's error output is appended to its own log in the runtime folder, so a restart keeps
// the earlier text.
bool PipeWireServer::startDaemon(QProcess& p, const QString& program) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        why_ = program + QStringLiteral(" is not installed");
        return false;
    }
    p.setProcessEnvironment(env_);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(runtime_.filePath(program + QStringLiteral(".log")), QIODevice::Append);
    p.start(program, {});
    if (!p.waitForStarted(kStartMs)) {
        why_ = program + QStringLiteral(" did not start: ") + p.errorString();
        return false;
    }
    return true;
}

bool PipeWireServer::start() {
    // A bus still running from an earlier start() is kept, so the daemons can be started again
    // after killDaemon() with the same bus address.
    if (bus_.state() == QProcess::NotRunning) {
        // WirePlumber leaves without a session bus; the portal's stand-in owns its name there.
        const QString address = QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("bus"));
        // It prints its address once it listens there.
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address"), QStringLiteral("--address=") + address});
        // The wait also ends when the bus exits, so a failed launch does not use up the whole
        // minute; the last check tells the two outcomes apart.
        if (!bus_.waitForStarted(kStartMs)
            || !QTest::qWaitFor([&] { return bus_.canReadLine() || bus_.state() != QProcess::Running; }, kStartMs)
            || !bus_.canReadLine()) {
            why_ = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        // Must be set before startDaemon(), which copies the environment into each process.
        env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }
    if (!startDaemon(pipewire_, QStringLiteral("pipewire"))) return false;
    // Object 0 is the daemon's core, so a reply naming it shows that the daemon accepts clients.
    // Until then run() gives nothing and the poll goes on.
    if (!QTest::qWaitFor([&] { return pipewire_.state() != QProcess::Running || run(QStringLiteral("pw-cli"), {QStringLiteral("info"), QStringLiteral("0")}).value_or("").contains("id: 0"); }, kStartMs)
        || pipewire_.state() != QProcess::Running) {
        why_ = QStringLiteral("pipewire did not come up");
        return false;
    }
    if (!startDaemon(wireplumber_, QStringLiteral("wireplumber")) || !startDaemon(pulse_, QStringLiteral("pipewire-pulse")))
        return false;
    // WirePlumber counts as up when its client appears in PipeWire's own list, the Pulse server
    // when pactl gets an answer.
    const bool up = QTest::qWaitFor([&] {
        return !objects(QStringLiteral("Client"), {QStringLiteral("application.name = \"WirePlumber\"")}).isEmpty()
            && run(QStringLiteral("pactl"), {QStringLiteral("info")}).has_value();
    }, kStartMs);
    if (!up) why_ = QStringLiteral("wireplumber or pipewire-pulse did not come up");
    return up;
}

void PipeWireServer::killDaemon() {
    pipewire_.kill();
    pipewire_.waitForFinished(5000);
    // Both lose their connection with the daemon and get 5 s to leave by themselves before being
    // killed.
    for (QProcess* p : {&wireplumber_, &pulse_}) {
        if (!p->waitForFinished(5000)) p->kill();
        p->waitForFinished(5000);
    }
}

std::optional<QString> PipeWireServer::run(const QString& program, const QStringList& args) const {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(program, args);
    // No value covers a program that could not start, ran past 10 s, crashed or returned non-zero.
    // A success without output is an empty string instead.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The process is returned even if it did not start, so callers look at its state. Destroying the
// returned object kills a child that is still running.
std::unique_ptr<QProcess> PipeWireServer::spawn(const QString& program, const QStringList& args) const {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env_);
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(program, args);
    p->waitForStarted(5000);
    return p;
}

QList<std::uint32_t> PipeWireServer::objects(const QString& type, const QStringList& props) const {
    // pw-cli lists "id N, type PipeWire:Interface:<type>/V" followed by indented "key = "value"" lines.
    QList<std::uint32_t> out;
    const QString text = run(QStringLiteral("pw-cli"), {QStringLiteral("ls"), type}).value_or(QString());
    static const QRegularExpression head(QStringLiteral("^\\s*id (\\d+), type "));
    std::optional<std::uint32_t> current;
    QStringList seen;
    // Judges the object whose lines have just been gathered. It runs when the next heading appears
    // and once more after the loop, since no heading follows the last object.
    const auto close = [&] {
        if (!current) return;
        bool all = true;
        // Compares whole lines, so a property must be spelled as pw-cli prints it, quotes
        // included. An empty list matches every object.
        for (const QString& p : props) all = all && seen.contains(p);
        if (all) out << *current;
    };
    for (const QString& line : text.split(u'\n')) {
        const auto m = head.match(line);
        if (m.hasMatch()) {
            close();
            current = m.captured(1).toUInt();
            seen.clear();
        } else {
            seen << line.trimmed().remove(u'\t');
        }
    }
    close();
    return out;
}

std::unique_ptr<QProcess> PipeWireServer::videoSource(const QString& nodeName, const QStringList& properties,
                                                      std::uint32_t& node) const {
    // The value is a serialised GStreamer structure: a name, here "p", then comma-separated
    // fields. Node "cam" with "media.role=Camera" gives
    // "p,node.name=cam,media.class=Video/Source,media.role=Camera".
    QString streamProps = QStringLiteral("p,node.name=") + nodeName + QStringLiteral(",media.class=Video/Source");
    for (const QString& p : properties) streamProps += u',' + p;
    auto source = spawn(QStringLiteral("gst-launch-1.0"),
                        {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("is-live=true"), QStringLiteral("!"),
                         QStringLiteral("video/x-raw,format=BGRx,width=320,height=240,framerate=30/1"), QStringLiteral("!"),
                         QStringLiteral("pipewiresink"), QStringLiteral("mode=provide"),
                         QStringLiteral("stream-properties=") + streamProps});
    // Cleared first because the poll below takes a non-zero id as success. It stays 0 if
    // gst-launch exits early or the time runs out.
    node = 0;
    const QString wanted = QStringLiteral("node.name = \"") + nodeName + u'"';
    (void)QTest::qWaitFor([&] {
        const auto ids = objects(QStringLiteral("Node"), {wanted});
        if (!ids.isEmpty()) node = ids.first();
        return node != 0 || source->state() != QProcess::Running;
    }, kStartMs);
    return source;
}

std::unique_ptr<QProcess> PipeWireServer::videoConsumer(std::uint32_t node, const QStringList& clientProperties) const {
    QStringList args{QStringLiteral("-q"), QStringLiteral("pipewiresrc"), QStringLiteral("path=") + QString::number(node)};
    // Again a structure named "p"; the argument is left out when there is nothing to claim.
    if (!clientProperties.isEmpty()) args << QStringLiteral("client-properties=p,") + clientProperties.join(u',');
    args << QStringLiteral("!") << QStringLiteral("video/x-raw") << QStringLiteral("!") << QStringLiteral("fakesink");
    return spawn(QStringLiteral("gst-launch-1.0"), args);
}

// Asks first, and kills only a child still running after 5 s.
void PipeWireServer::end(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace kv::test

/*
 * Runs a pulseaudio daemon as a child process and drives it through pactl, parecord and signals.
 * The constructor sets the environment first, so the daemon, pactl and parecord, all started later
 * as children, inherit the same server address and folders. start() has to succeed before pactl()
 * and record() have a server to reach.
 */
#include "support/PulseServer.h"

#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace kv::test {

// A limit, not a wait: each wait ends as soon as the daemon answers, however busy the machine.
constexpr int kStartMs = 60000;

// The folders are declared before the three variables, so their paths exist here, and on
// destruction the old values return before the folders are removed.
PulseServer::PulseServer()
    : server_("PULSE_SERVER", address().toUtf8()),
      runtime_("PULSE_RUNTIME_PATH", dir_.file(QStringLiteral("run")).toUtf8()),
      state_("PULSE_STATE_PATH", dir_.file(QStringLiteral("state")).toUtf8()) {}

PulseServer::~PulseServer() { kill(); }

bool PulseServer::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        why_ = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    daemon_.setProgram(program);
    // Without the default script (-n) the daemon loads just the socket module named here, and an
    // idle time of -1 keeps it running while no client is connected.
    daemon_.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--load=module-native-protocol-unix socket=") + sockets_.file(QStringLiteral("native")) +
                              QStringLiteral(" auth-anonymous=1")});
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.setStandardErrorFile(dir_.file(QStringLiteral("server.log")));
    daemon_.start();
    if (!daemon_.waitForStarted(kStartMs)) {
        why_ = QStringLiteral("pulseaudio did not start: ") + daemon_.errorString();
        return false;
    }
    // The wait also ends when the daemon exits, so a true result alone does not mean that it
    // answers; the state is checked again below.
    const bool up = QTest::qWaitFor([this] { return daemon_.state() != QProcess::Running || pactl({QStringLiteral("info")}); }, kStartMs);
    if (!up || daemon_.state() != QProcess::Running) {
        why_ = QStringLiteral("pulseaudio did not come up");
        kill();
        return false;
    }
    return true;
}

void PulseServer::kill() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.kill(); // SIGKILL ends a stopped daemon too, without letting it run first
    daemon_.waitForFinished(5000);
}

void PulseServer::pause(bool paused) {
    // The leading :: picks the system call; a bare kill would name the method above.
    if (daemon_.state() == QProcess::Running) ::kill(static_cast<pid_t>(daemon_.processId()), paused ? SIGSTOP : SIGCONT);
}

std::optional<QString> PulseServer::pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(kStartMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::unique_ptr<QProcess> PulseServer::record(const QString& device) {
    auto p = std::make_unique<QProcess>();
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QStringLiteral("parecord"), {QStringLiteral("--device=") + device, QStringLiteral("/dev/null")});
    p->waitForStarted(5000);
    return p;
}

} // namespace kv::test

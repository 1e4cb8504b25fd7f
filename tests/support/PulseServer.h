#pragma once
// A real PulseAudio server of the test's own on a socket in a temporary folder. The test process's
// PULSE_SERVER, PULSE_RUNTIME_PATH and PULSE_STATE_PATH point at it while it lives, so libpulse clients
// made by the test (and its children) talk to it alone.
#include "support/ScopedEnv.h"
#include "support/SocketDir.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <memory>
#include <optional>

namespace kv::test {

class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the daemon and waits (60 s at most) until it answers; false, with `why()`, when not.
    bool start();
    // Kills the daemon at once (SIGKILL) and reaps it; its clients see the connection drop.
    void kill();
    // Stops or resumes the daemon (SIGSTOP / SIGCONT) without ending it.
    void pause(bool paused);

    // Runs pactl against the server; the standard output when it succeeded.
    std::optional<QString> pactl(const QStringList& args);
    // Starts `parecord --device=<device> /dev/null` (a real recording stream of the program pacat).
    std::unique_ptr<QProcess> record(const QString& device);

    const QString& why() const { return why_; }
    QString address() const { return QStringLiteral("unix:") + sockets_.file(QStringLiteral("native")); }

private:
    TempDir dir_;
    SocketDir sockets_;
    ScopedEnv server_, runtime_, state_;
    QProcess daemon_;
    QString why_;
};

} // namespace kv::test

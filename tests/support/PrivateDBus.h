#pragma once
// A dbus-daemon of the test's own on a socket of a random name in the abstract namespace (a path in the
// build folder may be too long for a socket address), and named connections to it.
// Stopping (or destroying) it closes every connection it made and ends the daemon.
#include "support/TempDir.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace kv::test {

class PrivateDBus {
public:
    PrivateDBus() = default;
    PrivateDBus(const PrivateDBus&) = delete;
    PrivateDBus& operator=(const PrivateDBus&) = delete;
    ~PrivateDBus() { stop(); }

    // Starts the daemon and waits (60 s at most) for its address; false when it did not come up.
    bool start();
    // A new connection to the bus under a name of its own ("services", "intruder", ...).
    QDBusConnection connect(const QString& role);
    // Objects still holding a connection should be gone first.
    void stop();

    const QString& address() const { return address_; }
    qint64 processId() const { return daemon_.processId(); }

private:
    TempDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

} // namespace kv::test

/*
 * Runs a session bus of its own as a child process and hands out connections to it. start() writes
 * the configuration, launches the daemon and stores the address it prints, which connect() then
 * needs. stop() closes the connections handed out before ending the daemon.
 */
#include "support/PrivateDBus.h"

#include <QFile>
#include <QUuid>
#include <QTest>

namespace kv::test {

bool PrivateDBus::start() {
    QFile config(dir_.file(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) return false;
    // The random part of the abstract socket name keeps buses of parallel runs apart.
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:abstract=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(QStringLiteral("kv-test-bus-") + QUuid::createUuid().toString(QUuid::Id128)).toUtf8());
    // Closing flushes the text, so the daemon reads a complete file.
    config.close();
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!daemon_.waitForStarted(60000)) return false;
    // Ends on a printed line or on the daemon's exit; the latter leaves the address empty and
    // start() returns false.
    if (!QTest::qWaitFor([&] { return daemon_.canReadLine() || daemon_.state() != QProcess::Running; }, 60000)) return false;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return !address_.isEmpty();
}

QDBusConnection PrivateDBus::connect(const QString& role) {
    // Qt keeps connections by name for the whole process and would return an existing one for a
    // repeated name. The object's address and a running count keep them distinct: a first "app"
    // ends in -0, the next in -1.
    const QString name = role + QLatin1Char('-') + QString::number(reinterpret_cast<quintptr>(this)) + QLatin1Char('-') +
                         QString::number(names_.size());
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateDBus::stop() {
    for (const QString& name : std::as_const(names_)) QDBusConnection::disconnectFromBus(name);
    names_.clear();
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000)) {
            daemon_.kill();
            daemon_.waitForFinished(10000);
        }
    }
}

} // namespace kv::test

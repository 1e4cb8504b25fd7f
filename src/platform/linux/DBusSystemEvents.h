#pragma once
// Lock, unlock, sleep and wake from D-Bus: logind's session (Lock, Unlock, LockedHint) and manager
// (PrepareForSleep, with a delay inhibitor held while awake) on the system bus, and the
// org.freedesktop.ScreenSaver and org.gnome.ScreenSaver ActiveChanged signals on the session bus.
// Signals are accepted only from the current owner of each service's well-known name.
#include "platform/SystemEvents.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>

namespace kv {

class DBusSystemEvents final : public QObject, public SystemEvents {
    Q_OBJECT
public:
    explicit DBusSystemEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
                              QDBusConnection sessionBus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~DBusSystemEvents() override;

    void start() override;
    void stop() override;

    // Whether the sleep delay is held now.
    bool holdsSleepDelay() const { return inhibitor_.isValid(); }

private slots:
    void onPrepareForSleep(bool sleeping);
    void onSessionLock();
    void onSessionUnlock();
    void onSessionProperties(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onScreenSaverActive(bool active);

private:
    void takeSleepDelay();
    void findSession();
    void watchSession(const QString& path);
    void setLocked(bool locked);
    void deliver(std::function<void()> SystemEvents::*slot, std::function<void()> after = {});
    void connectSignals(bool connect);

    QDBusConnection system_;
    QDBusConnection session_;
    bool started_ = false;
    bool locked_ = false;
    quint64 generation_ = 0; // replies and queued deliveries of an earlier start are dropped
    QString sessionPath_;
    QDBusUnixFileDescriptor inhibitor_;
};

} // namespace kv

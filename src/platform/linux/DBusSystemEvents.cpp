/*
 * Turns D-Bus signals from logind and the screen savers into the SystemEvents callbacks. start()
 * hooks up the signals, then asks for a sleep delay and looks up the login session without waiting
 * for either answer; stop() undoes all of it. The lock signals meet in setLocked(), and every
 * callback goes out through deliver(), which runs it later from the event loop. Both start and
 * stop raise generation_, and a reply or delivery that carries an older number is dropped.
 */
#include "platform/linux/DBusSystemEvents.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <unistd.h>

namespace kv {

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
// Property changes are announced on this standard interface, not on the session's own, so they
// need a separate connection.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

struct ScreenSaver {
    QString service, path, interface;
};
// KDE announces the freedesktop interface on two paths; both are listened to.
const ScreenSaver kScreenSavers[] = {
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")},
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")},
    {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")},
};

// Connects a signal to a slot, or with `on` false disconnects exactly that connection again.
void link(bool on, QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
          const QString& name, QObject* receiver, const char* slot) {
    // QtDBus finds the connection to remove by these same arguments, so both branches must pass
    // them identically.
    if (on) bus.connect(service, path, iface, name, receiver, slot);
    else bus.disconnect(service, path, iface, name, receiver, slot);
}

} // namespace

DBusSystemEvents::DBusSystemEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), system_(std::move(systemBus)), session_(std::move(sessionBus)) {}

DBusSystemEvents::~DBusSystemEvents() { stop(); }

void DBusSystemEvents::start() {
    if (started_) return;
    started_ = true;
    // A number is never reused: after start, stop, start it is 3, so a reply still under way from
    // the first start carries 1 and is ignored.
    ++generation_;
    // Each start assumes an unlocked session, so an unlock signal that comes first is not
    // delivered.
    locked_ = false;
    connectSignals(true);
    takeSleepDelay();
    findSession();
}

void DBusSystemEvents::stop() {
    if (!started_) return;
    started_ = false;
    ++generation_;
    connectSignals(false);
    // An empty path only disconnects the watched session and forgets it.
    if (!sessionPath_.isEmpty()) watchSession(QString());
    // Dropping the descriptor closes it, which is how logind learns that the delay is given up.
    inhibitor_ = QDBusUnixFileDescriptor();
}

void DBusSystemEvents::connectSignals(bool on) {
    link(on, system_, kLogin, kLoginPath, kManager, QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    for (const ScreenSaver& s : kScreenSavers)
        link(on, session_, s.service, s.path, s.interface, QStringLiteral("ActiveChanged"), this,
             SLOT(onScreenSaverActive(bool)));
}

void DBusSystemEvents::takeSleepDelay() {
    if (!system_.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("Inhibit"));
    // The arguments are what to inhibit, who asks, why, and the mode; "delay" only postpones sleep
    // for a limited time, where "block" would forbid it.
    call << QStringLiteral("sleep") << QStringLiteral("Kestravine")
         << QStringLiteral("Saving the history before sleep") << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    const quint64 gen = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, gen](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // A descriptor that arrives after stop() goes away with the reply, so no delay stays held
        // by a stopped object. After an error the object runs on without a delay.
        if (gen != generation_ || reply.isError()) return;
        inhibitor_ = reply.value();
    });
}

// Asks for the session by name first and by process id if that fails. When both fail no session is
// watched, and lock changes come from the screen savers alone.
void DBusSystemEvents::findSession() {
    if (!system_.isConnected()) return;
    // "auto" is the caller's session, or the user's graphical one when the caller runs outside any.
    QDBusMessage byName = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSession"));
    byName << QStringLiteral("auto");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(byName), this);
    const quint64 gen = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, gen](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        // Checked before the fallback, so that a stopped object does not send the second call.
        if (gen != generation_) return;
        if (!reply.isError()) {
            watchSession(reply.value().path());
            return;
        }
        QDBusMessage byPid = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSessionByPID"));
        byPid << static_cast<quint32>(getpid());
        auto* second = new QDBusPendingCallWatcher(system_.asyncCall(byPid), this);
        // The number from the first call is passed on, so a restart between the two calls also
        // voids this reply.
        connect(second, &QDBusPendingCallWatcher::finished, this, [this, gen](QDBusPendingCallWatcher* w2) {
            w2->deleteLater();
            QDBusPendingReply<QDBusObjectPath> r = *w2;
            if (gen == generation_ && !r.isError()) watchSession(r.value().path());
        });
    });
}

// Moves the three session connections from the old path to `path`. The old ones must go before
// sessionPath_ is overwritten, since disconnecting needs the path they were made with.
void DBusSystemEvents::watchSession(const QString& path) {
    auto linkSession = [this](bool on, const QString& at) {
        link(on, system_, kLogin, at, kSession, QStringLiteral("Lock"), this, SLOT(onSessionLock()));
        link(on, system_, kLogin, at, kSession, QStringLiteral("Unlock"), this, SLOT(onSessionUnlock()));
        link(on, system_, kLogin, at, kProperties, QStringLiteral("PropertiesChanged"), this,
             SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
    };
    if (!sessionPath_.isEmpty()) linkSession(false, sessionPath_);
    sessionPath_ = path;
    if (!path.isEmpty()) linkSession(true, path);
}

void DBusSystemEvents::onPrepareForSleep(bool sleeping) {
    if (!started_) return;
    if (sleeping) {
        // The delay is released only once the sleep handler has run.
        deliver(&SystemEvents::onWillSleep, [this] { inhibitor_ = QDBusUnixFileDescriptor(); });
    } else {
        // The delay was released to let the machine sleep, so each wake has to take a new one for
        // the next sleep.
        takeSleepDelay();
        deliver(&SystemEvents::onDidWake);
    }
}

void DBusSystemEvents::onSessionLock() { setLocked(true); }
void DBusSystemEvents::onSessionUnlock() { setLocked(false); }

void DBusSystemEvents::onSessionProperties(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // The signal covers every interface of the session object and names the one that changed.
    if (interface != kSession) return;
    const auto it = changed.constFind(QStringLiteral("LockedHint"));
    // The map holds only what changed, so a missing LockedHint means no news, not unlocked.
    if (it != changed.constEnd() && it->metaType().id() == QMetaType::Bool) setLocked(it->toBool());
}

void DBusSystemEvents::onScreenSaverActive(bool active) { setLocked(active); }

// One lock can be reported by Lock, LockedHint and several ActiveChanged signals. The first flips
// locked_ and is delivered; the rest find the state already set and end here.
void DBusSystemEvents::setLocked(bool locked) {
    if (!started_ || locked == locked_) return;
    locked_ = locked;
    deliver(locked ? &SystemEvents::onLock : &SystemEvents::onUnlock);
}

// Queues the callback in `slot`, then `after`. The generation is taken when queuing, so a stop()
// before the event loop gets there cancels both.
void DBusSystemEvents::deliver(std::function<void()> SystemEvents::*slot, std::function<void()> after) {
    const quint64 gen = generation_;
    QMetaObject::invokeMethod(this, [this, slot, after = std::move(after), gen] {
        if (gen != generation_) return;
        const QPointer<DBusSystemEvents> self(this);
        // Calls a copy, so the handler may replace the callback or destroy this object while it
        // runs.
        if (const std::function<void()> fn = this->*slot) fn();
        // The handler may have stopped or destroyed us; only a live, current object goes on.
        if (self && after && gen == generation_) after();
    }, Qt::QueuedConnection);
}

} // namespace kv

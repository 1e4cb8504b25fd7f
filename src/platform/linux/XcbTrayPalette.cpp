/*
 * Keeps the last tray colours read on a worker thread and reports on its own thread when the
 * colours it answers with change. Readings come back as queued calls, and requests to the watch go
 * out the same way, so neither thread touches the other's state. A registered host, learned from
 * the bus watcher and one NameHasOwner query, hides the reading without discarding it.
 */
#include "platform/linux/XcbTrayPalette.h"

#include "platform/linux/XcbTrayWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWindow>

namespace kv {
namespace {

// The window Qt docks into an XEmbed tray for a QSystemTrayIcon.
quintptr trayIconWindow() {
    // handle() is asked first because winId() on a window without a platform window would create
    // one.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->objectName() == QLatin1String("QSystemTrayIconSysWindow") && w->handle()) return w->winId();
    return 0;
}

} // namespace

XcbTrayPalette::XcbTrayPalette(QByteArray display, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), watch_(new XcbTrayWatch(std::move(display))) {
    // The watch has no parent, which moveToThread requires; it is deleted on its own thread as
    // that finishes.
    watch_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, watch_, &QObject::deleteLater);
    // Set before the thread starts, so the watch never sees it half written.
    watch_->onRead = [this](const TrayColors& colors) {
        QMetaObject::invokeMethod(this, [this, colors] { update([&] { read_ = colors; }); }, Qt::QueuedConnection);
    };
    thread_.start();
    QMetaObject::invokeMethod(watch_, &XcbTrayWatch::start, Qt::QueuedConnection);

    // The platform's native interface is a QObject (its only base), declared in no public header.
    if (auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
        native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(trayWindowChanged()), Qt::QueuedConnection);

    if (!bus.isConnected() || !bus.interface()) return;
    const QString host = QLatin1String(kHostWatcher);
    hosts_.setConnection(bus);
    hosts_.setWatchMode(QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    hosts_.addWatchedService(host);
    connect(&hosts_, &QDBusServiceWatcher::serviceRegistered, this, [this] { update([&] { hostRuns_ = true; }); });
    connect(&hosts_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { update([&] { hostRuns_ = false; }); });
    // Whether one runs already: asked without waiting; the watcher tells every change after.
    auto* asked = new QDBusPendingCallWatcher(bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), host), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<bool> reply = *call;
        if (reply.isValid() && reply.value()) update([&] { hostRuns_ = true; });
        call->deleteLater();
    });
}

XcbTrayPalette::~XcbTrayPalette() {
    // Waiting here means onRead, which captures this object, cannot run once the members are gone.
    thread_.quit();
    thread_.wait();
}

TrayColors XcbTrayPalette::colors() const { return hostRuns_ ? TrayColors{} : read_; }

// Compares what colors() answers, not the fields: a reading taken while a host runs changes read_,
// but both answers are empty, so onChange stays quiet until the host goes.
void XcbTrayPalette::update(const std::function<void()>& change) {
    const TrayColors before = colors();
    change();
    if (colors() != before && onChange) onChange();
}

void XcbTrayPalette::reread() { QMetaObject::invokeMethod(watch_, &XcbTrayWatch::reread, Qt::QueuedConnection); }

void XcbTrayPalette::iconShown() {
    const quintptr icon = trayIconWindow();
    if (icon == icon_) return;
    icon_ = icon;
    QMetaObject::invokeMethod(watch_, [watch = watch_, icon] { watch->follow(xcb_window_t(icon)); }, Qt::QueuedConnection);
}

void XcbTrayPalette::trayWindowChanged() { iconShown(); }

} // namespace kv

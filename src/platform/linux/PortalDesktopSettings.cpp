/*
 * Keeps two desktop settings current by asking the portal over D-Bus and listening for its change
 * signal. Replies and signals meet in apply, which unwraps the value, checks its type and hands it
 * to a setter; the setter calls back only on a real change. The signal is connected before the
 * first read, so a change made in between is not lost.
 */
#include "platform/linux/PortalDesktopSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace kv {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// Each namespace belongs with the key below it. readAll requests these pairs and apply compares
// against them, so another setting needs an entry in both.
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");

// ReadOne answers the value in one variant; the older Read wraps it in a second one.
QVariant unwrap(QVariant value) {
    // A ReadOne reply takes one pass and a Read reply two. Anything nested deeper stays a
    // QDBusVariant, which apply ignores because its type does not fit.
    for (int depth = 0; depth < 2 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)) {
    // Without a bus nothing is watched or read, and both values keep their defaults.
    if (!bus_.isConnected()) return;
    // The slot is found by its signature, which names QDBusVariant: its type must be known first.
    qRegisterMetaType<QDBusVariant>();
    // Qt delivers a signal connected by a well-known name only when its sender owns that name now.
    bus_.connect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Covers a portal that starts late or restarts: its settings may have changed while no signal
    // could arrive.
    watcher_ = new QDBusServiceWatcher(kPortal, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { readAll(); });
    readAll();
}

PortalDesktopSettings::~PortalDesktopSettings() {
    if (bus_.isConnected())
        bus_.disconnect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

// Starts with ReadOne each time, even if an earlier owner of the name only knew Read.
void PortalDesktopSettings::readAll() {
    read(kAppearanceNamespace, kColorScheme, true);
    read(kInterfaceNamespace, kEnableAnimations, true);
}

void PortalDesktopSettings::read(const QString& nameSpace, const QString& key, bool readOne) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings,
                                                       readOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << nameSpace << key;
    // Being a child of this object, the watcher is destroyed with it, so a late reply cannot reach
    // a deleted object.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, nameSpace, key, readOne](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // The retry passes readOne as false, so a second UnknownMethod ends here instead of
        // looping.
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Portals before version 2 know only Read. Any other error (no portal, no such setting)
            // leaves the value as it is.
            if (readOne && reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod))
                read(nameSpace, key, false);
            return;
        }
        if (!reply.arguments().isEmpty()) apply(nameSpace, key, reply.arguments().constFirst());
    });
}

void PortalDesktopSettings::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
    // Wrapped again so that a signal's value has the same shape as a ReadOne reply.
    apply(nameSpace, key, QVariant::fromValue(value));
}

void PortalDesktopSettings::apply(const QString& nameSpace, const QString& key, const QVariant& raw) {
    const QVariant value = unwrap(raw);
    const int type = value.metaType().id();
    if (nameSpace == kAppearanceNamespace && key == kColorScheme) {
        // A signed value is taken only when it is not negative, since -1 would turn into a huge
        // unsigned number. Other types leave the appearance as it was.
        if (type == QMetaType::UInt || (type == QMetaType::Int && value.toInt() >= 0))
            setAppearance(appearanceFromColorScheme(value.toUInt()));
    } else if (nameSpace == kInterfaceNamespace && key == kEnableAnimations) {
        // The setting has the opposite sense: enable-animations false means reduceMotion true.
        if (type == QMetaType::Bool) setReduceMotion(!value.toBool());
    }
}

void PortalDesktopSettings::setAppearance(Appearance appearance) {
    if (appearance == appearance_) return;
    // Stored before the callback runs, so a callback that asks appearance() gets the new value.
    appearance_ = appearance;
    if (onAppearanceChanged) onAppearanceChanged(appearance);
}

void PortalDesktopSettings::setReduceMotion(bool reduceMotion) {
    // The starting value counts as known: a first answer with animations on matches the default
    // false and triggers no callback.
    if (reduceMotion == reduceMotion_) return;
    reduceMotion_ = reduceMotion;
    if (onReduceMotionChanged) onReduceMotionChanged(reduceMotion);
}

} // namespace kv

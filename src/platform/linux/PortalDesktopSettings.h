#pragma once
// The appearance and Reduce Motion from the desktop portal's settings on the session bus
// (org.freedesktop.portal.Desktop, interface org.freedesktop.portal.Settings):
// org.freedesktop.appearance color-scheme and org.gnome.desktop.interface enable-animations
// (Reduce Motion is animations turned off). Reads are asynchronous, so the values stay at their
// defaults until the portal answers; they are read again whenever the portal gets a new owner.
// SettingChanged is accepted only from the current owner of the portal's name.
#include "platform/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

class QDBusServiceWatcher;

namespace kv {

class PortalDesktopSettings final : public QObject, public DesktopSettings {
    Q_OBJECT
public:
    // Starts reading at once; callbacks set right after construction see the first answers.
    explicit PortalDesktopSettings(QDBusConnection sessionBus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalDesktopSettings() override;

    Appearance appearance() const override { return appearance_; }
    bool reduceMotion() const override { return reduceMotion_; }

private slots:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void readAll();
    void read(const QString& nameSpace, const QString& key, bool readOne);
    void apply(const QString& nameSpace, const QString& key, const QVariant& value);
    void setAppearance(Appearance appearance);
    void setReduceMotion(bool reduceMotion);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    Appearance appearance_ = Appearance::light;
    bool reduceMotion_ = false;
};

} // namespace kv

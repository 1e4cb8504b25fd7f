#pragma once
// The colours of the XEmbed system tray the application's icon sits in, on X11. An XcbTrayWatch on a
// thread and an X connection of its own reads them whenever they may have changed; the main thread
// keeps the last reading and never waits on the X server or the bus. While a StatusNotifier host is
// registered (followed by a service watcher) the tray tells nothing: such a host tells no colours.
#include "platform/TrayColors.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QThread>

namespace kv {

class XcbTrayWatch;

class XcbTrayPalette final : public QObject, public TrayPalette {
    Q_OBJECT
public:
    // Watches the tray on `display` (empty: the one DISPLAY names, the application's) and the hosts
    // registered on `bus`.
    explicit XcbTrayPalette(QByteArray display = {}, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~XcbTrayPalette() override;

    TrayColors colors() const override;
    void reread() override;
    void iconShown() override;

    static constexpr const char* kHostWatcher = "org.kde.StatusNotifierWatcher";

private slots:
    // Qt docked its icon into a new tray, or took it out of a tray that went.
    void trayWindowChanged();

private:
    void update(const std::function<void()>& change);

    QThread thread_;
    XcbTrayWatch* watch_;
    QDBusServiceWatcher hosts_;
    TrayColors read_;
    bool hostRuns_ = false;
    quintptr icon_ = 0;
};

} // namespace kv

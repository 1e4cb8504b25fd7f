#pragma once
// GeoClue2 as its clients' objects show it on a bus: client objects under
// /org/freedesktop/GeoClue2/Client/<n> with the Active and DesktopId properties, and the
// PropertiesChanged signal a real service sends when a client starts or stops.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>

namespace kv::test {

class FakeGeoClueClient final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(bool Active READ active)
    Q_PROPERTY(QString DesktopId READ desktopId)
    Q_PROPERTY(uint DistanceThreshold READ distanceThreshold)
public:
    bool active() const { return active_; }
    QString desktopId() const { return desktopId_; }
    uint distanceThreshold() const { return 0; }

    bool active_ = false;
    QString desktopId_;
};

class FakeGeoClue {
public:
    explicit FakeGeoClue(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~FakeGeoClue() { stop(); }

    bool start() { return bus_.registerService(QStringLiteral("org.freedesktop.GeoClue2")); }
    void stop() {
        for (auto& [n, c] : clients_) bus_.unregisterObject(path(n));
        clients_.clear();
        bus_.unregisterService(QStringLiteral("org.freedesktop.GeoClue2"));
    }

    // Adds client `n` (inactive) for the desktop id.
    bool add(int n, const QString& desktopId) {
        auto client = std::make_unique<FakeGeoClueClient>();
        client->desktopId_ = desktopId;
        const bool ok = bus_.registerObject(path(n), client.get(), QDBusConnection::ExportAllProperties);
        clients_[n] = std::move(client);
        return ok;
    }
    // Starts or stops client `n` and announces it.
    void setActive(int n, bool active) {
        clients_.at(n)->active_ = active;
        auto m = QDBusMessage::createSignal(path(n), QStringLiteral("org.freedesktop.DBus.Properties"),
                                            QStringLiteral("PropertiesChanged"));
        m << QStringLiteral("org.freedesktop.GeoClue2.Client") << QVariantMap{{QStringLiteral("Active"), active}}
          << QStringList{};
        bus_.send(m);
    }

    static QString path(int n) { return QStringLiteral("/org/freedesktop/GeoClue2/Client/") + QString::number(n); }

private:
    QDBusConnection bus_;
    std::map<int, std::unique_ptr<FakeGeoClueClient>> clients_;
};

} // namespace kv::test

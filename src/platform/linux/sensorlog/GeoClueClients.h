#pragma once
// Location use from GeoClue2 on the system bus: its clients whose Active property is true, named by
// their DesktopId; a client without one is the system's own ("System Services"). Any change the
// service signals starts a new read of its client objects; without GeoClue nobody uses location.
#include "platform/linux/sensorlog/UseSource.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kv {

class GeoClueClients final : public QObject, public UseSource {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.GeoClue2");

    explicit GeoClueClients(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    void start() override;

    // The client object paths named by the introspection data of /org/freedesktop/GeoClue2/Client.
    static QStringList clientPaths(const QString& introspection);
    // The user of one client's properties, or nothing when it is not active.
    static std::optional<SensorUser> userOf(const QVariantMap& clientProperties);

private slots:
    void changed();

private:
    void read();
    void tell(const QList<SensorUser>& users);

    QDBusConnection bus_;
    bool started_ = false;
    bool reading_ = false;
    bool readAgain_ = false;
    quint64 generation_ = 0;
    std::optional<QList<SensorUser>> told_;
};

} // namespace kv

#pragma once
// Screen casts and cameras used through PipeWire, from one registry listener: the video nodes and every
// client are bound to read their full properties, links are read from the registry alone. Each client
// consuming a screen cast or a camera (VideoGraph) is named by the attribution rule (ClientAttribution)
// and then by its process's identity. Without a daemon nothing is in use and the connection waits for
// one quietly.
#include "platform/linux/sensorlog/ClientAttribution.h"
#include "platform/linux/sensorlog/PipeWireConnection.h"
#include "platform/linux/sensorlog/UseSource.h"
#include "platform/linux/sensorlog/VideoGraph.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct pw_core;
struct pw_registry;
struct spa_dict;

namespace kv {

class PipeWireVideoUses {
public:
    explicit PipeWireVideoUses(Scheduler& scheduler = Scheduler::main(), QString procRoot = QStringLiteral("/proc"));
    ~PipeWireVideoUses();
    PipeWireVideoUses(const PipeWireVideoUses&) = delete;
    PipeWireVideoUses& operator=(const PipeWireVideoUses&) = delete;

    void start();

    // The users of screen casts and of cameras: first once the daemon has listed what exists (or none
    // answered), then whenever either set changes.
    std::function<void(const QList<SensorUser>& screen, const QList<SensorUser>& camera)> onChange;

    const PipeWireConnection& connection() const { return connection_; }

private:
    struct Bound;
    struct RegistryHooks;
    using Id = VideoGraph::Id;
    using Props = QHash<QString, QString>;

    void connected(pw_core* core);
    void lost();
    void added(Id id, const char* type, const spa_dict* props);
    void removed(Id id);
    void nodeInfo(Id id, const spa_dict* props);
    void clientInfo(Id id, const spa_dict* props);
    void bind(Id id, const char* type, unsigned version);
    void forgetAll();
    void update(bool clientsChanged);
    SensorUser userOf(Id client) const;
    void tell(const QList<SensorUser>& screen, const QList<SensorUser>& camera);

    PipeWireConnection connection_;
    QString procRoot_;
    pw_registry* registry_ = nullptr;
    std::unique_ptr<RegistryHooks> registryHooks_;
    std::unordered_map<Id, std::unique_ptr<Bound>> bound_;
    VideoGraph graph_;
    QHash<Id, Props> clients_;
    bool listed_ = false;
    std::optional<VideoGraph::Consumers> consumers_;
    std::optional<std::pair<QList<SensorUser>, QList<SensorUser>>> told_;
};

} // namespace kv

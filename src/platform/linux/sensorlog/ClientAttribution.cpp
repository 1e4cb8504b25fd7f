#include "platform/linux/sensorlog/ClientAttribution.h"

#include "platform/linux/ProcessIdentity.h"

namespace kv {

qint64 pidOf(const QString& value) {
    if (value.isEmpty() || !value.front().isDigit()) return 0;
    bool ok = false;
    const qint64 pid = value.toLongLong(&ok);
    return ok && pid > 0 && pid <= 0x7fffffff && value.back().isDigit() ? pid : 0;
}

ClientAttribution attributeClient(const std::function<QString(const char* key)>& property) {
    const qint64 claimed = pidOf(property("application.process.id"));
    if (property("pipewire.access") == u"portal") {
        const QString appId = property("pipewire.access.portal.app_id");
        if (!appId.isEmpty()) return {appId, 0};
        return {{}, claimed};
    }
    if (property("client.api") == u"pipewire-pulse") return {{}, claimed};
    const QString socketPid = property("pipewire.sec.pid");
    if (!socketPid.isNull()) return {{}, pidOf(socketPid)};
    return {{}, claimed};
}

SensorUser sensorUserOf(const ClientAttribution& client, const QString& procRoot, const QString& fallbackName) {
    if (!client.appId.isEmpty()) return {client.appId, client.appId};
    if (client.pid > 0) {
        if (const auto id = identifyProcess(procRoot, static_cast<pid_t>(client.pid), DesktopExecIndex::shared()))
            return {id->appId, id->appId};
    }
    return {{}, fallbackName};
}

} // namespace kv

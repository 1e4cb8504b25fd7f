#include "platform/linux/sensorlog/ClientAttribution.h"

#include "platform/linux/ProcessIdentity.h"

namespace kv {

qint64 pidOf(const QString& value) {
    if (value.isEmpty() || !value.front().isDigit()) return 0;
    bool ok = false;
    const qint64 pid = value.toLongLong(&ok);
    return ok && pid > 0 && pid <= 0x7fffffff && value.back().isDigit() ? pid : 0;
}

ClientAttribution statedBy(const std::function<QString(const char* key)>& property) {
    const qint64 pid = pidOf(property("application.process.id"));
    if (pid == 0) return {};
    // A program upgraded while it runs states "<name> (deleted)", its process table entry "<name>".
    return {{}, pid, true, withoutDeletedMark(property("application.process.binary"))};
}

ClientAttribution attributeClient(const std::function<QString(const char* key)>& property) {
    const QString access = property("pipewire.access");
    const bool sandboxed = access == u"flatpak";
    if (sandboxed || access == u"portal") {
        const QString appId = property("pipewire.access.portal.app_id");
        if (!appId.isEmpty()) return {appId, 0};
    }
    if (sandboxed) {
        // The server's socket pid, where it is the client's own (a native connection), still holds.
        if (property("client.api") != u"pipewire-pulse")
            if (const qint64 pid = pidOf(property("pipewire.sec.pid"))) return {{}, pid};
        return {};
    }
    if (access == u"portal" || property("client.api") == u"pipewire-pulse") return statedBy(property);
    const QString socketPid = property("pipewire.sec.pid");
    if (!socketPid.isNull()) return {{}, pidOf(socketPid)};
    return statedBy(property);
}

SensorUser sensorUserOf(const ClientAttribution& client, const QString& procRoot, const QString& fallbackName) {
    if (!client.appId.isEmpty()) return {client.appId, client.appId};
    if (client.pid > 0) {
        const auto id = identifyProcess(procRoot, static_cast<pid_t>(client.pid), DesktopExecIndex::shared());
        // A stated pid may name any process (a sandbox numbers its own): it counts only for a process
        // running the very executable the client named.
        if (id && (!client.stated || (!client.binary.isEmpty() && id->executable == client.binary)))
            return {id->appId, id->appId};
    }
    return {{}, fallbackName};
}

} // namespace kv

#pragma once
// Who a sound or video server's client is, from the properties the server shows for it, trusting only
// what the client cannot set on itself where the server offers that:
//   1. a connection the server marked as the desktop portal's ("pipewire.access" = "portal") with a
//      non-empty "pipewire.access.portal.app_id": that application identifier;
//   2. any other portal connection: "application.process.id" (the socket's pid is the portal's);
//   3. a client of PipeWire's Pulse server ("client.api" = "pipewire-pulse"):
//      "application.process.id" (the socket's pid is the Pulse server's own);
//   4. otherwise the pid the server took from the socket ("pipewire.sec.pid"), or, from a server that
//      records none (PulseAudio itself), "application.process.id".
// Any client may write "pipewire.access.portal.app_id" on itself, but not "pipewire.access" or
// "pipewire.sec.pid", so the identifier counts only under the server's portal mark.
#include "platform/linux/sensorlog/UseSource.h"

#include <QString>

#include <functional>

namespace kv {

struct ClientAttribution {
    QString appId;   // rule 1; the pid is then 0
    qint64 pid = 0;  // 0 when no usable pid is given

    bool isKnown() const { return !appId.isEmpty() || pid > 0; }
    bool operator==(const ClientAttribution&) const = default;
};

// `property` returns the value of one client property, or a null string when it is absent.
ClientAttribution attributeClient(const std::function<QString(const char* key)>& property);

// The user a client stands for: its application identifier, else the identity of its process under
// `procRoot`; `fallbackName` (what the server calls the client) when neither can be read.
SensorUser sensorUserOf(const ClientAttribution& client, const QString& procRoot, const QString& fallbackName);

// A pid property's value: a positive decimal number without blanks or signs, else 0.
qint64 pidOf(const QString& value);

} // namespace kv

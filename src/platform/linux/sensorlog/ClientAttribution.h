#pragma once
// Who a sound or video server's client is, from the properties the server shows for it, trusting only
// what the client cannot set on itself where the server offers that:
//   1. a connection the server marked as a sandboxed application's ("pipewire.access" = "flatpak", set
//      for a client whose /.flatpak-info the server read) or as the desktop portal's ("portal"), with a
//      non-empty "pipewire.access.portal.app_id": that application identifier;
//   2. a sandboxed connection without one: nothing the client states about its pid counts, as that pid
//      is the sandbox's own;
//   3. any other portal connection: "application.process.id" (the socket's pid is the portal's);
//   4. a client of PipeWire's Pulse server ("client.api" = "pipewire-pulse"):
//      "application.process.id" (the socket's pid is the Pulse server's own, and the Pulse protocol
//      shows no other);
//   5. otherwise the pid the server took from the socket ("pipewire.sec.pid"), or, from a server that
//      records none (PulseAudio itself), "application.process.id".
// A native PipeWire client may write "pipewire.access.portal.app_id" on itself, but not
// "pipewire.access" or "pipewire.sec.pid"; a Pulse client may write all of them (PULSE_PROP), and its
// pid too, so for it the identifier is no weaker than the pid. A pid the client stated (rules 3 to 5)
// is used last, and only for a process that runs the executable the client named as its own.
#include "platform/linux/sensorlog/UseSource.h"

#include <QString>

#include <functional>

namespace kv {

struct ClientAttribution {
    QString appId;   // rule 1; the pid is then 0
    qint64 pid = 0;  // 0 when no usable pid is given
    // The pid is only what the client stated ("application.process.id"), and the executable's base
    // name it stated with it ("application.process.binary"; empty when it stated none).
    bool stated = false;
    QString binary;

    bool isKnown() const { return !appId.isEmpty() || pid > 0; }
    bool operator==(const ClientAttribution&) const = default;
};

// `property` returns the value of one client property, or a null string when it is absent.
ClientAttribution attributeClient(const std::function<QString(const char* key)>& property);

// A pid the client stated about itself, with the executable it named: from `property` as above.
ClientAttribution statedBy(const std::function<QString(const char* key)>& property);

// The user a client stands for: its application identifier, else the identity of its process under
// `procRoot` (for a stated pid, only when that process runs the executable the client named);
// `fallbackName` (what the server calls the client) when neither holds.
SensorUser sensorUserOf(const ClientAttribution& client, const QString& procRoot, const QString& fallbackName);

// A pid property's value: a positive decimal number without blanks or signs, else 0.
qint64 pidOf(const QString& value);

} // namespace kv

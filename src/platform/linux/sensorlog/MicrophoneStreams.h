#pragma once
// Microphone use from the sound server's recording streams (PulseAudio, or PipeWire's Pulse server),
// subscribed to rather than polled. A stream counts while it is uncorked and records from a source that
// is not the monitor of an output; level-meter (peak-detect) streams do not count. Each stream is named
// after its client as ClientAttribution reads it, so that every program behind PipeWire's Pulse server
// is told apart rather than named after that server.
#include "platform/linux/PulseConnection.h"
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/sensorlog/ClientAttribution.h"
#include "platform/linux/sensorlog/UseSource.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

struct pa_source_info;
struct pa_source_output_info;
struct pa_client_info;

namespace kv {

class MicrophoneStreams final : public UseSource {
public:
    // What the server says of one recording stream, as far as this source needs it.
    struct Stream {
        bool corked = false;
        bool fromMonitor = false; // its source is the monitor of an output
        bool peakDetect = false;  // a level meter
        ClientAttribution client; // who the server says the stream's client is
        QString binary;           // application.process.binary
        QString name;             // application.name
    };
    // Whether the stream is microphone use.
    static bool counts(const Stream& s) { return !s.corked && !s.fromMonitor && !s.peakDetect; }

    explicit MicrophoneStreams(Scheduler& scheduler = Scheduler::main(), QString procRoot = QStringLiteral("/proc"));
    ~MicrophoneStreams() override;

    void start() override;
    const PulseConnection& connection() const { return connection_; }

private:
    void connected(pa_context* c);
    void lost();
    void refresh();
    void step();
    void listed();
    void tell(const QList<SensorUser>& users);

    static void onEvent(pa_context* c, int type, std::uint32_t index, void* self);
    static void onSource(pa_context* c, const pa_source_info* info, int eol, void* self);
    static void onClient(pa_context* c, const pa_client_info* info, int eol, void* self);
    static void onOutput(pa_context* c, const pa_source_output_info* info, int eol, void* self);

    PulseConnection connection_;
    QString procRoot_;
    bool refreshing_ = false;
    bool staleSources_ = true;
    bool staleClients_ = true;
    bool staleOutputs_ = true;
    QSet<std::uint32_t> monitors_;           // source indexes that monitor an output
    QHash<std::uint32_t, ClientAttribution> clients_; // by client index
    QList<Stream> streams_;
    std::optional<QList<SensorUser>> told_;
};

} // namespace kv

// Any bytes as one line of the log tool's output, and as the text of an attribution message.
#include "sources/SensorLogMonitor.h"
#include "sources/StrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using kv::SensorLogMonitor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)SensorLogMonitor::snapshotOfLine(bytes);

    static const QString prefix = QStringLiteral("Active activity attributions changed to ");
    const QString text = QString::fromUtf8(bytes);
    const auto direct = SensorLogMonitor::parse(text);
    const auto prefixed = SensorLogMonitor::parse(prefix + text);
    if (!text.startsWith(prefix) && direct != SensorLogMonitor::Snapshot::unavailable()) std::abort();

    // An accepted message only holds keys that pass the value rules.
    for (const auto& key : prefixed.keys()) {
        const bool systemServices = key.sensor == kv::Sensor::location && key.bundleID == u"System Services";
        if (!systemServices && (key.bundleID.isEmpty() || key.bundleID.contains(u'<'))) std::abort();
    }
    // What the strict reader accepts, Qt's more lenient reader accepts too, with the same strings.
    if (const auto items = kv::strictjson::stringArray(bytes)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) std::abort();
        QStringList theirs;
        for (const QJsonValue& v : doc.array()) theirs << v.toString();
        if (theirs != *items) std::abort();
    }
    return 0;
}

// Any bytes as a history file: whenever the direct reader reads them, QJsonDocument reads them to
// the same entries, and the file's own reading gives exactly what the general way gives.
#include "core/HistoryFiles.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    std::optional<QList<WatchEvent>> general;
    if (error.error == QJsonParseError::NoError && doc.isArray()) general = WatchEvent::fromJsonArray(doc.array());

    if (const auto direct = HistoryFiles::decodeEventsDirectly(bytes); direct && direct != general) std::abort();
    if (HistoryFiles::decodeEvents(bytes) != general) std::abort();
    return 0;
}

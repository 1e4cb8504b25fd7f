// Any bytes as a history file. The strict check decides whether they are JSON at all; for those that
// are, the entries are QJsonDocument's reading of them (strictjson::document, which keeps every
// character), and the file's own reading (and the direct reader, whenever it reads them) must give
// exactly those. Whatever reads as a history, or as the
// state file, is written again by the direct writer and by the first encoder, which must agree byte
// for byte, and the written history reads back to the same entries.
#include "core/HistoryFiles.h"
#include "sources/StrictJson.h"
#include "../tests/support/ReferenceHistoryText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace kv;

namespace {

std::optional<QList<WatchEvent>> generalReading(const QByteArray& bytes) {
    const std::optional<QJsonDocument> doc = strictjson::document(bytes);
    if (!doc || !doc->isArray()) return std::nullopt;
    return WatchEvent::fromJsonArray(doc->array());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QList<WatchEvent>> general = generalReading(bytes);

    if (const auto direct = HistoryFiles::decodeEventsDirectly(bytes); direct && direct != general) std::abort();
    if (HistoryFiles::decodeEvents(bytes) != general) std::abort();
    if (general) {
        const QByteArray written = HistoryFiles::encodeEvents(*general);
        if (written != reference::encodeEvents(*general)) std::abort();
        // Read back exactly where the direct reader takes the text (the general way, behind it for a
        // byte count of 19 digits and the like, reads numbers as doubles); read back at all elsewhere.
        const auto back = HistoryFiles::decodeEventsDirectly(written);
        if (back ? back != general : !HistoryFiles::decodeEvents(written)) std::abort();
    }
    if (const auto state = HistoryFiles::decodeState(bytes)) {
        if (HistoryFiles::encodeState(*state) != reference::encodeState(*state)) std::abort();
    }
    return 0;
}

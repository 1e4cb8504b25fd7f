#include "core/HistoryFiles.h"

#include "records/EventText.h"
#include "records/FlatJson.h"
#include "records/RoomAtFront.h"
#include "sources/StrictJson.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace kv {

namespace {

std::optional<QStringList> stringArray(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue& item : a) {
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

} // namespace

namespace {

// Entry by entry into `out`.
template <typename Lists>
void writeEntries(json::TextWriter& out, const Lists& lists) {
    out.raw('[');
    bool first = true;
    for (const QList<WatchEvent>& list : lists) {
        for (const WatchEvent& e : list) {
            if (!first) out.raw(',');
            first = false;
            writeEntry(out, e);
        }
    }
    out.raw(']');
}

// What a save holds of the text at once: large enough that writing it out costs few calls, small
// enough that it stays in the caches and is the same memory at every save.
constexpr qsizetype kSaveChunk = 256 * 1024;

// Latest start first; equal starts keep their order. A file as the store writes it is in this order
// already, and then nothing moves; otherwise the entries move once, to their place.
void sortNewestFirst(QList<WatchEvent>& events, qsizetype roomAtFront) {
    const auto later = [](const WatchEvent& a, const WatchEvent& b) { return a.start > b.start; };
    if (std::is_sorted(events.cbegin(), events.cend(), later)) return;
    std::vector<std::pair<Date, qsizetype>> order;
    order.reserve(std::size_t(events.size()));
    for (qsizetype i = 0; i < events.size(); ++i) order.emplace_back(events[i].start, i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<WatchEvent> sorted = listWithRoomAtFront<WatchEvent>(roomAtFront, events.size());
    for (const auto& [start, i] : order) sorted.append(std::move(events[i]));
    events = std::move(sorted);
}

} // namespace

QByteArray HistoryFiles::encodeEvents(const QList<WatchEvent>& events) {
    // Straight into one buffer sized for the whole history.
    json::TextWriter out(events.size() * kTypicalEntryBytes + 2);
    writeEntries(out, std::array{std::cref(events)});
    return out.take();
}

bool HistoryFiles::writeEvents(const QList<WatchEvent>& events, const std::function<bool(QByteArrayView)>& out) {
    json::TextWriter writer(kSaveChunk, out);
    writeEntries(writer, std::array{std::cref(events)});
    return writer.finish();
}

std::optional<QList<WatchEvent>> HistoryFiles::decodeEventsDirectly(QByteArrayView bytes, qsizetype roomAtFront,
                                                                   const std::atomic<bool>* stop) {
    // Room for every entry at once: growing a list of 100 000 entries step by step moves each of
    // them several times. Even the shortest entry (its four required keys) takes over 100 bytes, so
    // this is room for more than the file can hold; what no entry fills is never touched, so it
    // takes address space only, not memory.
    constexpr qsizetype kShortestEntry = 100;
    QList<WatchEvent> events = listWithRoomAtFront<WatchEvent>(roomAtFront, bytes.size() / kShortestEntry + 1);
    json::FlatArrayReader reader;
    const bool ok = reader.read(bytes, [&](const json::FlatObject& o) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        return WatchEvent::fromJson(o, events.emplace_back());
    });
    if (!ok) return std::nullopt;
    return events;
}

std::optional<QList<WatchEvent>> HistoryFiles::decodeEvents(QByteArrayView bytes, qsizetype roomAtFront,
                                                           const std::atomic<bool>* stop) {
    // The file as it is written is read directly; whatever the direct reader is unsure of (a
    // hand-edited or damaged file) is read the general way, which gives the same entries for all
    // the direct reader accepts. The general way is strict too: QJsonDocument by itself is lenient
    // (raw control characters and unknown escapes in strings, numbers such as ".5"), and a damaged
    // file it read would load with altered text instead of being kept as a recovery copy.
    if (std::optional<QList<WatchEvent>> events = decodeEventsDirectly(bytes, roomAtFront, stop)) return events;
    if (stop && stop->load(std::memory_order_relaxed)) return std::nullopt;
    const std::optional<QJsonDocument> doc = strictjson::document(bytes);
    if (!doc || !doc->isArray()) return std::nullopt;
    std::optional<QList<WatchEvent>> events = WatchEvent::fromJsonArray(doc->array());
    if (!events || roomAtFront == 0) return events;
    QList<WatchEvent> roomy = listWithRoomAtFront<WatchEvent>(roomAtFront, events->size());
    roomy.append(std::move(*events));
    return roomy;
}

std::optional<QList<WatchEvent>> HistoryFiles::readHistory(QByteArrayView bytes, qsizetype roomAtFront,
                                                          const std::atomic<bool>* stop) {
    std::optional<QList<WatchEvent>> events = decodeEvents(bytes, roomAtFront, stop);
    if (!events) return std::nullopt;
    sortNewestFirst(*events, roomAtFront);
    for (WatchEvent& e : *events) {
        if (e.end) continue;
        e.end = e.start;
        e.interrupted = true;
    }
    return events;
}

QByteArray HistoryFiles::encodeState(const State& state) {
    // The record's field order, not sorted keys.
    qsizetype expected = 32;
    for (const QStringList* list : {&state.trusted, &state.seen})
        for (const QString& s : *list) expected += s.size() + 3;
    json::TextWriter out(expected);
    out.raw("{\"trusted\":");
    writeStringArray(out, state.trusted);
    out.raw(",\"seen\":");
    writeStringArray(out, state.seen);
    out.raw('}');
    return out.take();
}

std::optional<HistoryFiles::State> HistoryFiles::decodeState(QByteArrayView bytes) {
    const std::optional<QJsonDocument> doc = strictjson::document(bytes);
    if (!doc || !doc->isObject()) return std::nullopt;
    const QJsonObject o = doc->object();
    std::optional<QStringList> trusted = stringArray(o.value(QLatin1StringView("trusted")));
    std::optional<QStringList> seen = stringArray(o.value(QLatin1StringView("seen")));
    if (!trusted || !seen) return std::nullopt;
    return State{std::move(*trusted), std::move(*seen)};
}

bool HistoryFiles::secureFolder(const QString& folder, std::optional<unsigned> owner) {
    return secureOwnedFolder(folder, owner);
}

HistoryFiles::Load HistoryFiles::load(const QString& path, std::optional<unsigned> owner,
                                      const std::function<bool(QByteArrayView)>& decode,
                                      std::shared_ptr<const OwnedMapping>* kept) {
    OwnedMap read = mapOwnedFile(path, owner);
    if (!read.file) return read.refusal == ReadRefusal::missing ? Load::absent : Load::unusable;
    auto file = std::make_shared<const OwnedMapping>(std::move(*read.file));
    if (decode(file->bytes())) {
        if (kept) *kept = std::move(file);
        return Load::loaded;
    }
    file.reset();
    // Moved, not copied: the damaged file is kept for the user and never read again.
    return moveAside(path) ? Load::recovered : Load::unusable;
}

} // namespace kv

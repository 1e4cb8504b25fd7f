#pragma once
// The disk side of the history: the data folder, "events.json" and "state.json", their JSON forms,
// loading at start-up and moving damaged files aside.
#include "records/WatchEvent.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

class OwnedMapping;

class HistoryFiles {
public:
    static constexpr const char* kEventsName = "events.json";
    static constexpr const char* kStateName = "state.json";

    // The record of "state.json": muted apps and seen app-and-sensor keys, each sorted ascending.
    struct State {
        QStringList trusted;
        QStringList seen;
        bool operator==(const State&) const = default;
    };

    // "events.json": one compact JSON array of entries, in the order given (records/EventText.h).
    static QByteArray encodeEvents(const QList<WatchEvent>& events);
    // The same text, handed to `out` a part at a time as it is made. False when `out` refused a part.
    static bool writeEvents(const QList<WatchEvent>& events, const std::function<bool(QByteArrayView)>& out);
    // The whole array, or nothing when any part of it is not a valid history. The list has room for
    // `roomAtFront` more entries before its first (records/RoomAtFront.h).
    // A reader that sees `stop` set gives up at the next entry, with no value.
    static std::optional<QList<WatchEvent>> decodeEvents(QByteArrayView bytes, qsizetype roomAtFront = 0,
                                                         const std::atomic<bool>* stop = nullptr);
    // The fast path of decodeEvents: no value also for valid files outside the form the direct
    // reader takes (records/FlatJson.h); whenever it gives a value, it is decodeEvents' value.
    static std::optional<QList<WatchEvent>> decodeEventsDirectly(QByteArrayView bytes, qsizetype roomAtFront = 0,
                                                                 const std::atomic<bool>* stop = nullptr);
    // The history as the store holds it from a file's bytes: decodeEvents, latest start first (equal
    // starts in file order), and the entries a run left open ended where they began, as interrupted.
    static std::optional<QList<WatchEvent>> readHistory(QByteArrayView bytes, qsizetype roomAtFront = 0,
                                                        const std::atomic<bool>* stop = nullptr);

    // "state.json": {"trusted":[...],"seen":[...]}, both keys required on reading, other keys ignored.
    static QByteArray encodeState(const State& state);
    static std::optional<State> decodeState(QByteArrayView bytes);

    // Creates and secures the data folder: a directory of `owner` with mode 0700.
    static bool secureFolder(const QString& folder, std::optional<unsigned> owner);

    enum class Load {
        absent,    // no such file: first run, or never written
        loaded,    // read and decoded
        recovered, // damaged: moved aside under a recovery name
        unusable,  // not a regular file of ours, unreadable, or damaged and could not be moved
    };
    // Reads `path` (checked on the open descriptor, never through a link) and hands the bytes to
    // `decode`, which answers whether they were a valid file. When they were and `kept` is given, it
    // holds the bytes read from then on, for a second reader.
    static Load load(const QString& path, std::optional<unsigned> owner,
                     const std::function<bool(QByteArrayView)>& decode,
                     std::shared_ptr<const OwnedMapping>* kept = nullptr);
};

} // namespace kv

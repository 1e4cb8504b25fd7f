#pragma once
// The history files' text as the first encoder made it: each entry through WatchEvent::toJson and
// QJsonDocument's compact form, then every "/" escaped. The direct writer (records/EventText.h) must
// give these bytes exactly; the tests, the history fuzz target and the benchmarks compare with it.
#include "core/HistoryFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv::reference {

// In compact JSON a "/" can only stand inside a string, so every one of them is escaped.
inline QByteArray escapeSlashes(const QByteArray& json) {
    QByteArray out;
    out.reserve(json.size() + json.count('/'));
    for (const char c : json) {
        if (c == '/') out.append('\\');
        out.append(c);
    }
    return out;
}

inline QByteArray encodeEvents(const QList<WatchEvent>& events) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (i > 0) out.append(',');
        out.append(QJsonDocument(events[i].toJson()).toJson(QJsonDocument::Compact));
    }
    out.append(']');
    return escapeSlashes(out);
}

inline QByteArray encodeState(const HistoryFiles::State& state) {
    const auto array = [](const QStringList& list) {
        return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    };
    return escapeSlashes("{\"trusted\":" + array(state.trusted) + ",\"seen\":" + array(state.seen) + "}");
}

} // namespace kv::reference

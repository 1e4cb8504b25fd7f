#pragma once
// Typed reading of the keys of a stored JSON record. A required key must be present, not null and
// of the right form; an optional key may also be absent or null, both of which read as absent.
// A present value of the wrong JSON type or outside its allowed values is a failure, described in
// *error (when given) by the key's name. Keys the record does not ask for are never looked at.
#include "core/HistoryDate.h"
#include "core/UuidText.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace kv::json {

inline bool fail(QString* error, QLatin1StringView key, const char* what) {
    if (error) *error = QStringLiteral("\"%1\" %2").arg(key, QLatin1StringView(what));
    return false;
}

// Convert: (const QJsonValue&) -> std::optional<T>, no value for a wrong type or text.
template <typename T, typename Convert>
bool readRequired(const QJsonValue& v, QLatin1StringView key, T& out, Convert convert, QString* error) {
    if (v.isUndefined() || v.isNull()) return fail(error, key, "is missing");
    std::optional<T> value = convert(v);
    if (!value) return fail(error, key, "has a value that is not allowed");
    out = std::move(*value);
    return true;
}

template <typename T, typename Convert>
bool readOptional(const QJsonValue& v, QLatin1StringView key, std::optional<T>& out, Convert convert,
                  QString* error) {
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    out = convert(v);
    return out ? true : fail(error, key, "has a value that is not allowed");
}

template <typename T, typename Convert>
bool readRequired(const QJsonObject& o, QLatin1StringView key, T& out, Convert convert, QString* error) {
    return readRequired(o.value(key), key, out, convert, error);
}

template <typename T, typename Convert>
bool readOptional(const QJsonObject& o, QLatin1StringView key, std::optional<T>& out, Convert convert,
                  QString* error) {
    return readOptional(o.value(key), key, out, convert, error);
}

// Reads the keys of one record, each key at most once. Once every key the object holds has been
// read, the keys still asked for are known to be absent and are not looked up: a record with few
// of its optional keys costs few look-ups.
class RecordReader {
public:
    explicit RecordReader(const QJsonObject& o) : o_(o), unread_(o.size()) {}

    template <typename T, typename Convert>
    bool required(QLatin1StringView key, T& out, Convert convert, QString* error) {
        return readRequired(take(key), key, out, convert, error);
    }
    template <typename T, typename Convert>
    bool optional(QLatin1StringView key, std::optional<T>& out, Convert convert, QString* error) {
        return readOptional(take(key), key, out, convert, error);
    }

private:
    QJsonValue take(QLatin1StringView key) {
        if (unread_ == 0) return QJsonValue(QJsonValue::Undefined);
        QJsonValue v = o_.value(key);
        if (!v.isUndefined()) --unread_;
        return v;
    }

    const QJsonObject& o_;
    qsizetype unread_;
};

inline std::optional<QString> asString(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

inline std::optional<bool> asBool(const QJsonValue& v) {
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

// A JSON number with an integral value that fits a signed 64-bit integer (12 and 12.0, not 12.5).
inline std::optional<qint64> asInt64(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    // toInteger answers its default for anything that is not an integer in range; two different
    // defaults tell that apart from a stored value equal to one of them.
    const qint64 a = v.toInteger(1), b = v.toInteger(2);
    if (a != b) return std::nullopt;
    return a;
}

inline std::optional<Date> asDate(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return HistoryDate::parse(v.toString());
}

inline std::optional<QUuid> asUuid(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return uuidFromText(v.toString());
}

// For enumerations read by their exact case names: fromName is e.g. sensorFromString.
template <auto fromName>
decltype(fromName(QString())) asName(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return fromName(v.toString());
}

} // namespace kv::json

#pragma once
// Typed reading of the keys of a stored JSON record. A required key must be present, not null and
// of the right form; an optional key may also be absent or null, both of which read as absent.
// A present value of the wrong JSON type or outside its allowed values is a failure, described in
// *error (when given) by the key's name. Keys the record does not ask for are never looked at.
#include "records/HistoryDate.h"
#include "records/SharedOptional.h"
#include "records/UuidText.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace kv::json {

inline bool fail(QString* error, QLatin1StringView key, const char* what) {
    if (error) *error = QStringLiteral("\"%1\" %2").arg(key, QLatin1StringView(what));
    return false;
}

// V is QJsonValue or FlatValue (records/FlatJson.h): both answer isUndefined, isNull, isString,
// toString, isBool, toBool, isDouble, toInteger, isObject and toObject alike.
// Convert: (const V&) -> std::optional<T>, no value for a wrong type or text.
template <typename T, typename V, typename Convert>
bool readRequired(const V& v, QLatin1StringView key, T& out, Convert convert, QString* error) {
    if (v.isUndefined() || v.isNull()) return fail(error, key, "is missing");
    std::optional<T> value = convert(v);
    if (!value) return fail(error, key, "has a value that is not allowed");
    out = std::move(*value);
    return true;
}

// Optional: std::optional<T> or SharedOptional<T>, whatever Convert answers.
template <typename Optional, typename V, typename Convert>
bool readOptional(const V& v, QLatin1StringView key, Optional& out, Convert convert, QString* error) {
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    out = convert(v);
    return out ? true : fail(error, key, "has a value that is not allowed");
}

// Reads the keys of one record (a QJsonObject or a FlatObject), each key at most once. Once every
// key the object holds has been read, the keys still asked for are known to be absent and are not
// looked up: a record with few of its optional keys costs few look-ups.
template <typename Object>
class RecordReader {
public:
    explicit RecordReader(const Object& o) : o_(o), unread_(o.size()) {}

    template <typename T, typename Convert>
    bool required(QLatin1StringView key, T& out, Convert convert, QString* error) {
        return readRequired(take(key), key, out, convert, error);
    }
    template <typename Optional, typename Convert>
    bool optional(QLatin1StringView key, Optional& out, Convert convert, QString* error) {
        return readOptional(take(key), key, out, convert, error);
    }

private:
    using Value = decltype(std::declval<const Object&>().value(QLatin1StringView()));

    Value take(QLatin1StringView key) {
        if (unread_ == 0) {
            if constexpr (std::is_same_v<Value, QJsonValue>) return QJsonValue(QJsonValue::Undefined);
            else return Value();
        }
        Value v = o_.value(key);
        if (!v.isUndefined()) --unread_;
        return v;
    }

    const Object& o_;
    qsizetype unread_;
};

// The text of a string value, without a copy where the value can lend it.
template <typename V>
auto textOf(const V& v) {
    if constexpr (requires { v.toStringView(); }) return v.toStringView();
    else return v.toString();
}

inline constexpr auto asString = [](const auto& v) -> std::optional<QString> {
    if (!v.isString()) return std::nullopt;
    return v.toString();
};

// A string that repeats across records (a name, an identifier, a title): equal texts of one reading
// share one string where the value can pool them.
inline constexpr auto asSharedString = [](const auto& v) -> std::optional<QString> {
    if (!v.isString()) return std::nullopt;
    if constexpr (requires { v.toSharedString(); }) return v.toSharedString();
    else return v.toString();
};

// The same for an optional field held as a shared optional text: equal texts share one block.
inline constexpr auto asSharedText = [](const auto& v) -> SharedOptional<QString> {
    if (!v.isString()) return std::nullopt;
    if constexpr (requires { v.toSharedText(); }) return v.toSharedText();
    else return v.toString();
};

inline constexpr auto asBool = [](const auto& v) -> std::optional<bool> {
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
};

// A JSON number with an integral value that fits a signed 64-bit integer (12 and 12.0, not 12.5).
inline constexpr auto asInt64 = [](const auto& v) -> std::optional<qint64> {
    if (!v.isDouble()) return std::nullopt;
    // toInteger answers its default for anything that is not an integer in range; two different
    // defaults tell that apart from a stored value equal to one of them.
    const qint64 a = v.toInteger(1), b = v.toInteger(2);
    if (a != b) return std::nullopt;
    return a;
};

inline constexpr auto asDate = [](const auto& v) -> std::optional<Date> {
    if (!v.isString()) return std::nullopt;
    return HistoryDate::parse(textOf(v));
};

inline constexpr auto asUuid = [](const auto& v) -> std::optional<QUuid> {
    if (!v.isString()) return std::nullopt;
    return uuidFromText(textOf(v));
};

// For enumerations read by their exact case names: fromName is e.g. sensorFromString.
template <auto fromName>
inline constexpr auto asName = [](const auto& v) -> decltype(fromName(QStringView())) {
    if (!v.isString()) return std::nullopt;
    return fromName(textOf(v));
};

} // namespace kv::json

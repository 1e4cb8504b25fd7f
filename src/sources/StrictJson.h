#pragma once
// A strict reader of JSON texts (RFC 8259) for the two shapes the sensor feed reads: the object on each
// line of the log tool's output, and the array of strings inside an attribution message; and the
// judge of whether a history file is JSON at all.
//
// Strict means what a conforming decoder rejects is rejected here too: anything but one JSON value with
// optional blanks around it, invalid UTF-8, unescaped control characters, unknown escapes, lone
// surrogates (escaped or not), malformed numbers and nesting deeper than 512 levels.
#include <QByteArrayView>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace kv::strictjson {

// Whether `text` is one JSON text, whatever its value, by RFC 8259's grammar: unlike the two readers
// below it accepts an escaped surrogate half without its other half, which the grammar allows and the
// history writes for file names that are not UTF-8.
bool isJsonText(QByteArrayView text);

// `text` read by QJsonDocument when it is one JSON text (isJsonText), after a leading byte order mark;
// nothing otherwise. Every character of its strings is kept: QJsonDocument alone drops a U+FEFF that
// opens a string.
std::optional<QJsonDocument> document(QByteArrayView text);

// The elements of `text` when it is one JSON text whose value is an array of strings; nothing otherwise.
std::optional<QStringList> stringArray(QByteArrayView text);

// The member `name` of `text` when `text` is one JSON text whose value is an object and that member is a
// string; nothing otherwise (not JSON, not an object, no such member, or a member of another type).
// Of repeated names the last one counts.
std::optional<QString> objectStringMember(QByteArrayView text, std::string_view name);

} // namespace kv::strictjson

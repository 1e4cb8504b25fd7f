#pragma once
// The stored text form of a UUID: 36 characters, hyphenated 8-4-4-4-12, upper-case hexadecimal,
// no braces. Reading accepts upper- or lower-case hexadecimal in exactly that shape, nothing else.
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace kv {

QString uuidText(const QUuid& id);
// The same 36 characters as ASCII bytes at `out`.
void writeUuidText(const QUuid& id, char* out);
std::optional<QUuid> uuidFromText(QStringView text);

} // namespace kv

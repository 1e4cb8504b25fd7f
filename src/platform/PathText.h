#pragma once
// File paths as text and back without loss. Linux names are bytes: a path that is valid UTF-8 reads
// as that text; each byte that is not part of valid UTF-8 becomes the lone low surrogate
// U+DC80 + (byte - 0x80), a code unit valid UTF-8 can never produce, so the text turns back into
// exactly the same bytes. Stored paths written before stay readable: for valid UTF-8 nothing changes.
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace kv {

QString pathText(std::string_view bytes);
std::string pathBytes(QStringView text);

} // namespace kv

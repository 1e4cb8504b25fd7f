#pragma once
// Byte counts for people: decimal units (powers of 1000), as in "32 GB".
#include <QString>

#include <cstdint>

namespace kv {

// "Zero KB", "1 byte", "999 bytes", "12 KB", "1.5 MB", "31.99 GB": whole numbers for bytes and
// kilobytes, one decimal for megabytes, two from gigabytes on; trailing zeros are dropped and
// halves round away from zero. Negative counts carry a leading minus sign.
QString formatByteCount(std::int64_t bytes);

} // namespace kv

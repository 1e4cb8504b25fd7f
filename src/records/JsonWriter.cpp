#include "records/JsonWriter.h"

#include "records/HistoryDate.h"
#include "records/UuidText.h"

#include <array>
#include <charconv>

namespace kv::json {

namespace {

// For each ASCII character: 0 when it stands for itself, else the letter of its one-letter escape,
// or 'u' for a "\u00xx" escape.
constexpr std::array<char, 128> kAsciiEscape = [] {
    std::array<char, 128> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = 'u';
    t['\b'] = 'b';
    t['\f'] = 'f';
    t['\n'] = 'n';
    t['\r'] = 'r';
    t['\t'] = 't';
    t['"'] = '"';
    t['\\'] = '\\';
    t['/'] = '/';
    return t;
}();

char hexDigit(unsigned v) { return char(v < 10 ? '0' + v : 'a' + v - 10); }

char* unicodeEscape(char* out, char16_t u) {
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigit(u >> 12 & 0xF);
    *out++ = hexDigit(u >> 8 & 0xF);
    *out++ = hexDigit(u >> 4 & 0xF);
    *out++ = hexDigit(u & 0xF);
    return out;
}

bool isHighSurrogate(char16_t u) { return (u & 0xFC00) == 0xD800; }
bool isLowSurrogate(char16_t u) { return (u & 0xFC00) == 0xDC00; }

} // namespace

TextWriter::TextWriter(qsizetype expected) : buffer_(expected, Qt::Uninitialized) {}

TextWriter::TextWriter(qsizetype chunk, Spill spill) : buffer_(chunk, Qt::Uninitialized), spill_(std::move(spill)) {}

void TextWriter::grow(qsizetype n) {
    if (spill_) {
        // The same buffer again and again: no fresh memory for a long text.
        if (used_ > 0 && !spillFailed_ && !spill_(QByteArrayView(buffer_.constData(), used_))) spillFailed_ = true;
        used_ = 0;
        if (buffer_.size() < n) buffer_.resize(n);
        return;
    }
    // Doubling keeps the copies few when the first guess was short.
    buffer_.resize(std::max(used_ + n, 2 * buffer_.size()));
}

bool TextWriter::finish() {
    if (used_ > 0 && !spillFailed_ && !spill_(QByteArrayView(buffer_.constData(), used_))) spillFailed_ = true;
    used_ = 0;
    return !spillFailed_;
}

void TextWriter::string(QStringView text) {
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    // Six bytes are the most one UTF-16 unit takes ("\u" and four digits; a pair takes four).
    char* out = room(2 + 6 * text.size());
    char* const begin = out;
    *out++ = '"';
    while (s != end) {
        const char16_t u = *s++;
        if (u < 0x80) {
            const char escape = kAsciiEscape[u];
            if (escape == 0) {
                *out++ = char(u);
            } else if (escape != 'u') {
                *out++ = '\\';
                *out++ = escape;
            } else {
                out = unicodeEscape(out, u);
            }
        } else if (u < 0x800) {
            *out++ = char(0xC0 | u >> 6);
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!isHighSurrogate(u) && !isLowSurrogate(u)) {
            *out++ = char(0xE0 | u >> 12);
            *out++ = char(0x80 | (u >> 6 & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (isHighSurrogate(u) && s != end && isLowSurrogate(*s)) {
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*s++) - 0xDC00);
            *out++ = char(0xF0 | cp >> 18);
            *out++ = char(0x80 | (cp >> 12 & 0x3F));
            *out++ = char(0x80 | (cp >> 6 & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            // Half a pair has no UTF-8 form: it is written as its escape, and what follows it
            // is read on its own.
            out = unicodeEscape(out, u);
        }
    }
    *out++ = '"';
    used_ += out - begin;
}

void TextWriter::boolean(bool value) {
    if (value) raw("true");
    else raw("false");
}

void TextWriter::integer(qint64 value) {
    constexpr int kLongest = 20; // "-9223372036854775808"
    char* out = room(kLongest);
    used_ += std::to_chars(out, out + kLongest, value).ptr - out;
}

void TextWriter::date(Date value) {
    char* out = room(HistoryDate::kLength + 2);
    out[0] = '"';
    HistoryDate::write(value, out + 1);
    out[HistoryDate::kLength + 1] = '"';
    used_ += HistoryDate::kLength + 2;
}

void TextWriter::uuid(const QUuid& id) {
    constexpr int kLength = 36;
    char* out = room(kLength + 2);
    out[0] = '"';
    writeUuidText(id, out + 1);
    out[kLength + 1] = '"';
    used_ += kLength + 2;
}

QByteArray TextWriter::take() {
    buffer_.truncate(used_);
    used_ = 0;
    return std::move(buffer_);
}

} // namespace kv::json

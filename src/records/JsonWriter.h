#pragma once
// Compact JSON text written straight into one byte buffer, in the form the history files have always
// had: no blanks, strings in UTF-8 with the escapes "\"", "\\", "\/", "\b", "\f", "\n", "\r", "\t",
// any other control character and any UTF-16 unit that is no part of a valid pair as a lower-case
// "\u" escape (so a path byte kept as U+DCxx comes out as "\udcxx"), integers in plain decimal.
#include "platform/Date.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>
#include <QUuid>

#include <cstring>
#include <functional>

namespace kv::json {

class TextWriter {
public:
    // Where written text goes as it is made; false when it could not take it.
    using Spill = std::function<bool(QByteArrayView)>;

    // `expected`: the room made at once; the buffer grows past it when needed.
    explicit TextWriter(qsizetype expected);
    // Hands the text to `spill` whenever about `chunk` bytes are pending, so that the buffer stays
    // that small however long the text; finish() hands over the rest.
    TextWriter(qsizetype chunk, Spill spill);

    // Text that needs no escaping: punctuation, member names.
    void raw(char c) {
        *room(1) = c;
        ++used_;
    }
    template <std::size_t N>
    void raw(const char (&text)[N]) {
        std::memcpy(room(N - 1), text, N - 1);
        used_ += N - 1;
    }

    void string(QStringView text);
    void string(const QString& text) { string(QStringView(text)); }
    void boolean(bool value);
    void integer(qint64 value);
    // A quoted date in the history files' form (records/HistoryDate.h).
    void date(Date value);
    // A quoted UUID in its stored form (records/UuidText.h).
    void uuid(const QUuid& id);

    // The text written; the writer is empty afterwards.
    QByteArray take();
    // For a writer that spills: hands over what is pending. False when any spill failed (whatever
    // was written after that went nowhere).
    bool finish();

private:
    // A place for `n` more bytes after the text written so far.
    char* room(qsizetype n) {
        if (buffer_.size() - used_ < n) grow(n);
        return buffer_.data() + used_;
    }
    void grow(qsizetype n);

    QByteArray buffer_;
    qsizetype used_ = 0;
    Spill spill_;
    bool spillFailed_ = false;
};

} // namespace kv::json

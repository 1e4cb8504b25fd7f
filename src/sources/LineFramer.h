#pragma once
// Splits a byte stream into lines at line feeds, keeping at most a fixed number of bytes of an
// unfinished line.
#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

namespace kv {

class LineFramer {
public:
    explicit LineFramer(qsizetype maxBufferedBytes) : maxBufferedBytes_(maxBufferedBytes) {}

    // Result of one chunk.
    enum class Outcome {
        framed,     // every complete line was handed on; an unfinished line may remain
        overflowed, // the unfinished line grew past the cap and was dropped
        stopped,    // `line` asked to stop; the buffer was left as the callback left it
    };

    // Appends `chunk` and hands each complete line (without its line feed; a carriage return stays) to
    // `line`, in order. `line` returns false to stop at once, for example when it released the stream.
    // Handled bytes are removed once per chunk.
    Outcome consume(QByteArrayView chunk, const std::function<bool(QByteArrayView)>& line);

    void clear() { buffer_.clear(); }
    qsizetype bufferedBytes() const { return buffer_.size(); }
    qsizetype maxBufferedBytes() const { return maxBufferedBytes_; }

private:
    QByteArray buffer_;
    qsizetype maxBufferedBytes_;
};

} // namespace kv

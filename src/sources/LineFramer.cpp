#include "sources/LineFramer.h"

namespace kv {

LineFramer::Outcome LineFramer::consume(QByteArrayView chunk, const std::function<bool(QByteArrayView)>& line) {
    buffer_.append(chunk);
    // Lines are cut from a copy that shares the bytes, so that the callback may clear the buffer.
    const QByteArray bytes = buffer_;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0) break;
        const QByteArrayView text(bytes.constData() + pos, lf - pos);
        pos = lf + 1;
        if (!line(text)) return Outcome::stopped;
    }
    buffer_.remove(0, pos);
    if (buffer_.size() > maxBufferedBytes_) {
        buffer_.clear();
        return Outcome::overflowed;
    }
    return Outcome::framed;
}

} // namespace kv

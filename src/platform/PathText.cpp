#include "platform/PathText.h"

#include "platform/Utf8Sequence.h"

namespace kv {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `p` (1 to 4), 0 when there is none.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    return *p < 0x80 ? 1 : utf8Sequence(p, end);
}

} // namespace

QString pathText(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    QString text;
    text.reserve(qsizetype(bytes.size()));
    const unsigned char* run = p; // start of the valid stretch not yet converted
    while (p < end) {
        const int n = sequenceLength(p, end);
        if (n > 0) {
            p += n;
            continue;
        }
        text += QString::fromUtf8(reinterpret_cast<const char*>(run), p - run);
        text += QChar(char16_t(kEscapeBase + *p));
        run = ++p;
    }
    text += QString::fromUtf8(reinterpret_cast<const char*>(run), p - run);
    return text;
}

std::string pathBytes(QStringView text) {
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    qsizetype run = 0;
    const auto flush = [&](qsizetype to) {
        if (to > run) bytes += text.mid(run, to - run).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // An escaped byte: a low surrogate of the escape range that no high surrogate precedes.
        const bool paired = i > 0 && QChar::isHighSurrogate(text[i - 1].unicode());
        if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF && !paired) {
            flush(i);
            bytes += char(u - kEscapeBase);
            run = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}

} // namespace kv

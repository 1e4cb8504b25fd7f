#include "platform/PathText.h"

namespace kv {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `p` (1 to 4) as RFC 3629 allows it, 0 when there is none.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b0 = *p;
    if (b0 < 0x80) return 1;
    int more;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (end - p <= more || p[1] < lo || p[1] > hi) return 0;
    for (int i = 2; i <= more; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return more + 1;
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

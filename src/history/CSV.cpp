#include "history/CSV.h"

#include "history/HistoryQuery.h"
#include "records/HistoryDate.h"

#include <algorithm>

namespace kv {

namespace {

// What trimming skips before the formula test: separators (spaces, line and paragraph
// separators), controls (tab, line breaks, U+0085 among them) and format characters such as
// U+200B and U+FEFF.
bool isTrimmed(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format: return true;
    default: return false;
    }
}

// The characters a spreadsheet reads as the start of a formula, also in their full-width forms.
bool startsFormula(char32_t c) {
    switch (c) {
    case U'=':
    case U'+':
    case U'-':
    case U'@':
    case U'\uFF1D':
    case U'\uFF0B':
    case U'\uFF0D':
    case U'\uFF20': return true;
    default: return false;
    }
}

// The code point at `i` (a surrogate pair counts as one; a lone surrogate stands for itself) and
// the index after it.
char32_t codePointAt(QStringView s, qsizetype& i) {
    const char16_t hi = s[i++].unicode();
    if (QChar::isHighSurrogate(hi) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(hi, s[i++].unicode());
    return hi;
}

// The formula guard: the first code point that survives trimming decides (trimming the end as
// well changes nothing about it); a guarded text gets an apostrophe before the whole untrimmed
// text. A mark combining with that first character does not exempt it: a spreadsheet still sees
// the formula character first.
QString spreadsheetText(const QString& text) {
    const QStringView s(text);
    for (qsizetype i = 0; i < s.size();) {
        const char32_t c = codePointAt(s, i);
        if (!isTrimmed(c)) return startsFormula(c) ? QLatin1Char('\'') + text : text;
    }
    return text;
}

bool needsQuotes(QStringView field) {
    for (const QChar c : field)
        if (c == u'"' || c == u',' || c == u'\n' || c == u'\r') return true;
    return false;
}

// Appends one field, quoted when it holds a quotation mark, a comma or a line break.
void appendEscaped(QString& line, const QString& field) {
    if (!needsQuotes(field)) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : field) {
        if (c == u'"') line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

QString dateText(const std::optional<Date>& d) { return d ? HistoryDate::format(*d) : QString(); }

QString typeText(const WatchEvent& e) {
    if (e.isCaptureFile()) return e.device == DeviceKind::screenshot ? QStringLiteral("screenshot") : QStringLiteral("possible_recording");
    return e.device ? QStringLiteral("device") : QStringLiteral("sensor");
}

// Whole seconds, halves away from zero; empty while live or when an interruption ended the event.
QString durationText(const WatchEvent& e) {
    const auto d = HistoryQuery::measured(e);
    if (!d) return {};
    const std::int64_t us = d->count(); // never negative
    return QString::number(us / 1'000'000 + (us % 1'000'000 >= 500'000 ? 1 : 0));
}

QString yesNo(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }

void appendLine(QString& out, const WatchEvent& e) {
    const CaptureFile* f = e.captureFile ? &*e.captureFile : nullptr;
    const QString fields[18] = {
        HistoryDate::format(e.start),
        dateText(e.end),
        durationText(e),
        typeText(e),
        spreadsheetText(e.sensor ? shortName(*e.sensor) : e.title.value_or(QString())),
        spreadsheetText(e.appName.value_or(QString())),
        spreadsheetText(e.bundleID.value_or(QString())),
        spreadsheetText(e.detail.value_or(QString())),
        yesNo(e.whileAway),
        yesNo(e.firstTime),
        yesNo(e.interrupted == true),
        f ? spreadsheetText(f->path) : QString(),
        f && f->previousPath ? spreadsheetText(*f->previousPath) : QString(),
        f ? dateText(f->createdAt) : QString(),
        f ? dateText(f->modifiedAt) : QString(),
        f ? spreadsheetText(f->fileType) : QString(),
        f ? QString::number(f->byteCount) : QString(),
        f ? spreadsheetText(f->evidence) : QString(),
    };
    for (int i = 0; i < 18; ++i) {
        if (i > 0) out += QLatin1Char(',');
        appendEscaped(out, fields[i]);
    }
    out += QLatin1StringView("\r\n");
}

} // namespace

QString CSV::make(const QList<WatchEvent>& events) {
    QString out;
    makeInPieces(events, events.size() + 1, [&out](const QString& piece) { out = piece; });
    return out;
}

void CSV::makeInPieces(const QList<WatchEvent>& events, qsizetype linesPerPiece,
                       const std::function<void(const QString& piece)>& sink) {
    constexpr qsizetype kTypicalLine = 200;
    const qsizetype perPiece = std::max<qsizetype>(1, linesPerPiece);
    QString piece;
    piece.reserve(kHeader.size() + 2 + std::min(perPiece, events.size()) * kTypicalLine);
    piece += kHeader;
    piece += QLatin1StringView("\r\n");
    qsizetype lines = 1;
    for (const WatchEvent& e : events) {
        if (lines == perPiece) {
            sink(piece);
            piece.resize(0);
            lines = 0;
        }
        appendLine(piece, e);
        ++lines;
    }
    sink(piece);
}

} // namespace kv

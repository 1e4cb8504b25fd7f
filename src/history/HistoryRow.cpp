#include "history/HistoryRow.h"

#include "core/Fmt.h"
#include "history/HistoryQuery.h"
#include "kit/ActivityRows.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/IconChip.h"
#include "kit/SensorStyle.h"
#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "records/ByteCount.h"
#include "records/FileTypeName.h"

#include <QPainter>

#include <algorithm>

namespace kv {

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");
const QString kKindSymbol = QStringLiteral("camera.viewfinder");

qreal nameLineHeight() { return std::max(TextLine{{}, Theme::labelStrong(), {}}.height(), BadgeView::kHeight); }
qreal captionHeight() { return TextLine{{}, Theme::caption(), {}}.height(); }

qreal textBlockHeight(bool capture) {
    qreal h = nameLineHeight() + HistoryRow::kLineSpacing + captionHeight();
    if (capture) h += 2 * (HistoryRow::kLineSpacing + captionHeight());
    return h;
}

qreal kindWidth(const WatchEvent& e) {
    if (const auto text = HistoryRow::captureKindText(e))
        return Symbol::side(HistoryRow::kKindSymbolSize) + HistoryRow::kKindSymbolGap +
               TextLine{*text, Theme::caption(), {}}.width();
    return SensorChip::sizeFor(e.sensor).width();
}

// A Qt date-time format cut into its pieces: runs of one ASCII letter (fields such as "dddd" or
// "MMM"; letters Qt does not know stay as they are), quoted literals, list commas (the marks that part
// the groups of a long form: "Friday, 14 March 2025"), and the other text between.
struct FormatPiece {
    enum class Kind { field, quoted, comma, text };
    QString text;
    Kind kind = Kind::text;
};
using Kind = FormatPiece::Kind;

bool isListComma(QChar c) {
    return c == u',' || c == QChar(0x060C) || c == QChar(0x1363) || c == QChar(0x2E41) || c == QChar(0xFF0C) || c == QChar(0x3001);
}

QList<FormatPiece> formatPieces(const QString& format) {
    QList<FormatPiece> out;
    qsizetype i = 0;
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    while (i < format.size()) {
        const QChar c = format[i];
        qsizetype j = i + 1;
        if (c == u'\'') {
            // Up to the closing quote; a doubled quote inside stands for one.
            while (j < format.size()) {
                if (format[j] == u'\'' && j + 1 < format.size() && format[j + 1] == u'\'') j += 2;
                else if (format[j++] == u'\'') break;
            }
            out.append({format.sliced(i, j - i), Kind::quoted});
        } else if (isAsciiLetter(c)) {
            while (j < format.size() && format[j] == c) ++j;
            out.append({format.sliced(i, j - i), Kind::field});
        } else if (isListComma(c)) {
            out.append({QString(c), Kind::comma});
        } else {
            while (j < format.size() && format[j] != u'\'' && !isAsciiLetter(format[j]) && !isListComma(format[j])) ++j;
            out.append({format.sliced(i, j - i), Kind::text});
        }
        i = j;
    }
    return out;
}

bool isOpeningBracket(QChar c) { return c == u'(' || c == u'[' || c == QChar(0xFF08); }

// Drops blanks and opening brackets from the end of the text pieces before `end`, and pieces that are
// left empty: what stood between the last field kept and a field taken away after it.
void trimBefore(QList<FormatPiece>& pieces, qsizetype end) {
    while (end > 0 && pieces[end - 1].kind == Kind::text) {
        QString& t = pieces[end - 1].text;
        while (!t.isEmpty() && (t.back().isSpace() || isOpeningBracket(t.back()))) t.chop(1);
        if (!t.isEmpty()) return;
        pieces.remove(--end);
    }
}

// Drops blanks from the start of the first piece.
void trimFront(QList<FormatPiece>& pieces) {
    while (!pieces.isEmpty() && pieces.front().kind == Kind::text) {
        QString& t = pieces.front().text;
        while (!t.isEmpty() && t.front().isSpace()) t.remove(0, 1);
        if (!t.isEmpty()) return;
        pieces.removeFirst();
    }
}

// The pattern of `pieces` with every field in a form Qt prints: the day period of the locale's own
// data ("B" or "b": "in the afternoon", "noon"), which Qt 6.4 does not know and would show as the
// letter itself, becomes Qt's day period in the locale's words ("Ap": 下午2:43:42); a full month name
// becomes the abbreviated one.
QString printableFields(const QList<FormatPiece>& pieces) {
    QString out;
    for (const FormatPiece& p : pieces) {
        if (p.kind != Kind::field) out += p.text;
        else if (p.text[0] == u'B' || p.text[0] == u'b') out += QStringLiteral("Ap");
        else if (p.text == QStringLiteral("MMMM")) out += QStringLiteral("MMM");
        else out += p.text;
    }
    return out;
}

// `format` without its fields of `letter` at least `minRun` long, with what belongs to them:
// - a field that is alone in its group between list commas goes with the group and one comma
//   ("dddd, d MMMM" → "d MMMM"; "yyyy. MMMM d., dddd" → "yyyy. MMMM d.");
// - a group's first field goes with the text up to the next field ("dddd d. MMMM" → "d. MMMM");
// - a group's last field goes with the text after it ("H:mm:ss (t)" → "H:mm:ss", "d, dddd 'гараг'"),
//   and the blanks and opening brackets before it;
// - a field between two others goes with the separator after it.
// A full month name becomes the abbreviated one.
QString withoutField(const QString& format, QChar letter, qsizetype minRun) {
    QList<FormatPiece> pieces = formatPieces(format);
    const auto matches = [&](const FormatPiece& p) {
        return p.kind == Kind::field && p.text[0] == letter && p.text.size() >= minRun;
    };
    for (qsizetype k = 0; k < pieces.size();) {
        if (!matches(pieces[k])) {
            ++k;
            continue;
        }
        qsizetype first = k, last = k; // the group: pieces between the list commas around the field
        while (first > 0 && pieces[first - 1].kind != Kind::comma) --first;
        while (last + 1 < pieces.size() && pieces[last + 1].kind != Kind::comma) ++last;
        qsizetype before = k, after = k; // the nearest other fields of the group
        while (before > first && pieces[before - 1].kind != Kind::field) --before;
        while (after < last && pieces[after + 1].kind != Kind::field) ++after;
        const bool fieldBefore = before > first, fieldAfter = after < last;
        if (!fieldBefore && !fieldAfter) {
            if (first > 0) {
                pieces.remove(first - 1, last - first + 2);
                trimBefore(pieces, first - 1);
                k = first - 1;
            } else {
                pieces.remove(0, std::min(last + 2, pieces.size()));
                trimFront(pieces);
                k = 0;
            }
        } else if (!fieldBefore) {
            pieces.remove(k, after - k + 1); // up to the next field
        } else if (!fieldAfter) {
            pieces.remove(k, last - k + 1);
            trimBefore(pieces, k);
            k = std::min(k, pieces.size());
        } else if (pieces[k + 1].kind == Kind::text && std::all_of(pieces[k + 1].text.cbegin(), pieces[k + 1].text.cend(),
                                                                   [](QChar c) { return c.isSpace() || c.isPunct(); })) {
            pieces.remove(k, 2);
        } else {
            pieces.remove(k);
        }
        k = std::max<qsizetype>(0, std::min(k, pieces.size()));
    }
    return printableFields(pieces);
}

} // namespace

QString HistoryRow::abbreviatedDatePattern(const QLocale& locale) {
    // The weekday goes ("ddd" or "dddd"); withoutField also shortens a full month name.
    return withoutField(locale.dateFormat(QLocale::LongFormat), u'd', 3);
}

QString HistoryRow::standardTimePattern(const QLocale& locale) {
    return withoutField(locale.timeFormat(QLocale::LongFormat), u't', 1);
}

QString HistoryRow::fileDatePattern(const QLocale& locale) {
    return abbreviatedDatePattern(locale) + QStringLiteral(", ") + standardTimePattern(locale);
}

QString HistoryRow::shown(const QString& text, qsizetype length) {
    if (text.size() <= length) return text;
    qsizetype cut = length;
    if (cut > 0 && text[cut - 1].isHighSurrogate()) --cut;
    return text.first(cut) + QChar(0x2026);
}

QString HistoryRow::durationText(const WatchEvent& e) {
    const bool interrupted = e.interrupted.value_or(false);
    if (isDeviceEvent(e) && !interrupted && e.end && *e.end <= e.start) return QStringLiteral("\u2014");
    if (interrupted) return QStringLiteral("Unknown");
    if (!e.end) return QStringLiteral("Live");
    return Fmt::duration(std::chrono::duration<double>(HistoryQuery::measured(e).value_or(Micros(0))).count());
}

QString HistoryRow::secondLine(const WatchEvent& e) {
    return (isDeviceEvent(e) ? e.detail : e.bundleID).value_or(QString());
}

QList<BadgeKind> HistoryRow::badges(const WatchEvent& e, const QSet<QString>& trusted) {
    QList<BadgeKind> out;
    if (e.firstTime) out.append(BadgeKind::firstTime);
    if (e.whileAway) out.append(BadgeKind::away);
    if (e.bundleID && trusted.contains(*e.bundleID)) out.append(BadgeKind::trusted);
    return out;
}

QString HistoryRow::fileLine(const CaptureFile& file, const DateFormatter& fileDate) {
    const QString created = file.createdAt ? fileDate.format(*file.createdAt) : kUnknownCreation;
    return shown(QStringList{created, shown(shownFileType(file)), formatByteCount(file.byteCount), shown(file.shownEvidence())}.join(kSeparator));
}

QString HistoryRow::fileTooltip(const CaptureFile& file) {
    if (file.previousPath) return QStringLiteral("Previous location ") + shown(*file.previousPath, kTooltipLength);
    return shown(file.path, kTooltipLength);
}

std::optional<QString> HistoryRow::captureKindText(const WatchEvent& e) {
    if (!e.isCaptureFile()) return std::nullopt;
    return *e.device == DeviceKind::screenshot ? QStringLiteral("Screenshot") : QStringLiteral("Video");
}

QString HistoryRow::spokenDetails(const WatchEvent& e, const Context& ctx) {
    QStringList parts;
    if (const QString second = shown(secondLine(e)); !second.isEmpty()) parts << second;
    if (e.captureFile) {
        parts << kCaptureLine;
        if (ctx.fileDate) parts << fileLine(*e.captureFile, *ctx.fileDate);
    }
    parts << captureKindText(e).value_or(sensorStyle(e.sensor).word);
    if (ctx.startTime) parts << ctx.startTime->format(e.start);
    parts << durationText(e);
    for (BadgeKind b : ctx.trusted ? badges(e, *ctx.trusted) : badges(e, {})) parts << BadgeView::text(b);
    return parts.join(QStringLiteral(", "));
}

qreal HistoryRow::height(bool capture) {
    return 2 * kPaddingV + std::max(kIconSize, textBlockHeight(capture));
}

HistoryRow::Layout HistoryRow::layout(const QRectF& row, const WatchEvent& e) {
    Layout l;
    const QRectF inner = row.adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV);
    const qreal mid = inner.center().y();
    l.duration = QRectF(inner.right() - kDurationWidth, inner.top(), kDurationWidth, inner.height());
    l.start = QRectF(l.duration.left() - kSpacing - kStartWidth, inner.top(), kStartWidth, inner.height());
    const qreal kind = kindWidth(e);
    l.kind = QRectF(l.start.left() - kSpacing - kind, inner.top(), kind, inner.height());
    l.icon = QRectF(inner.left(), mid - kIconSize / 2, kIconSize, kIconSize);
    const qreal textLeft = l.icon.right() + kSpacing;
    const qreal textRight = l.kind.left() - kSpacing - kMinGap - kSpacing;
    const qreal width = std::max(qreal(0), textRight - textLeft);
    const bool capture = e.captureFile.has_value();
    qreal y = mid - textBlockHeight(capture) / 2;
    l.name = QRectF(textLeft, y, width, nameLineHeight());
    y += l.name.height() + kLineSpacing;
    l.second = QRectF(textLeft, y, width, captionHeight());
    if (capture) {
        y += l.second.height() + kLineSpacing;
        l.captureLine = QRectF(textLeft, y, width, captionHeight());
        y += l.captureLine.height() + kLineSpacing;
        l.fileLine = QRectF(textLeft, y, width, captionHeight());
    }
    return l;
}

void HistoryRow::paint(QPainter& p, const QRectF& row, const WatchEvent& e, const Context& ctx) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(row, kCornerRadius), Theme::tileRaised());
    const Layout l = layout(row, e);
    const QString name = shown(HistoryQuery::displayName(e));

    if (isDeviceEvent(e)) {
        IconChip::paint(p, l.icon, DeviceEventRow::glyph(e), Theme::appIcon(), Theme::textPrimary(), kIconSize);
    } else {
        std::optional<QImage> icon;
        if (e.bundleID && ctx.icon) icon = ctx.icon(*e.bundleID);
        AppIconView::paint(p, l.icon, icon, name);
    }

    // Name line: the name takes what the badges leave.
    const QList<BadgeKind> badges = ctx.trusted ? HistoryRow::badges(e, *ctx.trusted) : HistoryRow::badges(e, {});
    qreal badgesWidth = 0;
    for (BadgeKind b : badges) badgesWidth += kBadgeSpacing + BadgeView::sizeFor(b).width();
    const TextLine nameLine{name, Theme::labelStrong(), Theme::textPrimary()};
    const qreal nameWidth = std::min(nameLine.width(), std::max(qreal(0), l.name.width() - badgesWidth));
    nameLine.paint(p, QRectF(l.name.left(), l.name.top(), nameWidth, l.name.height()));
    qreal x = l.name.left() + nameWidth;
    for (BadgeKind b : badges) {
        x += kBadgeSpacing;
        BadgeView::paint(p, QPointF(x, l.name.center().y() - BadgeView::kHeight / 2), b);
        x += BadgeView::sizeFor(b).width();
    }
    TextLine{shown(secondLine(e)), Theme::caption(), Theme::textDisabled()}.paint(p, l.second);
    if (e.captureFile) {
        TextLine{kCaptureLine, Theme::caption(), Theme::textSecondary()}.paint(p, l.captureLine);
        if (ctx.fileDate)
            TextLine{fileLine(*e.captureFile, *ctx.fileDate), Theme::caption(), Theme::textSecondary()}.paint(p, l.fileLine);
    }

    if (const auto kind = captureKindText(e)) {
        const qreal side = Symbol::side(kKindSymbolSize);
        Symbol::paint(p, kKindSymbol, QRectF(l.kind.left(), l.kind.center().y() - side / 2, side, side), kKindSymbolSize,
                      Theme::textSecondary());
        TextLine{*kind, Theme::caption(), Theme::textSecondary()}.paint(
            p, QRectF(l.kind.left() + side + kKindSymbolGap, l.kind.top(), l.kind.right() - side - kKindSymbolGap - l.kind.left(),
                      l.kind.height()));
    } else {
        SensorChip::paint(p, QPointF(l.kind.left(), l.kind.center().y() - SensorChip::kHeight / 2), e.sensor);
    }

    if (ctx.startTime)
        TextLine{ctx.startTime->format(e.start), Theme::label(), Theme::textSecondary()}.paint(p, l.start, Qt::AlignRight);
    TextLine{durationText(e), Theme::value(), Theme::textPrimary()}.paint(p, l.duration, Qt::AlignRight);
    p.restore();
}

} // namespace kv

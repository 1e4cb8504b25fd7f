#include "history/HistoryRow.h"

#include "core/Fmt.h"
#include "history/HistoryQuery.h"
#include "kit/ActivityRows.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/IconChip.h"
#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "records/ByteCount.h"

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

} // namespace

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
    return QStringList{created, file.fileType, formatByteCount(file.byteCount), file.shownEvidence()}.join(kSeparator);
}

QString HistoryRow::fileTooltip(const CaptureFile& file) {
    if (file.previousPath) return QStringLiteral("Previous location ") + *file.previousPath;
    return file.path;
}

std::optional<QString> HistoryRow::captureKindText(const WatchEvent& e) {
    if (!e.isCaptureFile()) return std::nullopt;
    return *e.device == DeviceKind::screenshot ? QStringLiteral("Screenshot") : QStringLiteral("Video");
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
    const QString name = HistoryQuery::displayName(e);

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
    TextLine{secondLine(e), Theme::caption(), Theme::textDisabled()}.paint(p, l.second);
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

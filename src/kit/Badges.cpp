/*
 * Measures and paints the small labels with static functions that need no widget, so a row can
 * draw them at a position of its own. For the badge and the chip, `sizeFor` gives the exact
 * fractional size, `paint` fills that same size, and `sizeHint` rounds it up for the widget form.
 * Badge texts and colours come from `lookOf`, a sensor's word, glyph and colour from
 * `sensorStyle`. The icon tile draws a given image, or a letter when there is none.
 */
#include "kit/Badges.h"

#include "core/AppInfo.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/GlyphView.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace kv {
namespace {

// The colours are held by reference, so they must be bound to objects that outlive the look, not
// to temporaries.
struct BadgeLook {
    const char* text;
    const QColor& ink;
    const QColor& fill;
};

BadgeLook lookOf(BadgeKind kind) {
    switch (kind) {
    case BadgeKind::firstTime: return {"First seen", Theme::onDanger(), Theme::danger()};
    case BadgeKind::trusted: return {"Muted", Theme::onSuccess(), Theme::success()};
    case BadgeKind::away: return {"Away", Theme::onInfo(), Theme::info()};
    }
    // Reached only by a value outside the enumerators, which gives an empty, neutral badge.
    return {"", Theme::textPrimary(), Theme::chipSubtle()};
}

QSize ceilSize(QSizeF s) { return {int(std::ceil(s.width())), int(std::ceil(s.height()))}; }

} // namespace

BadgeView::BadgeView(BadgeKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString BadgeView::text(BadgeKind kind) { return QString::fromLatin1(lookOf(kind).text); }

QSizeF BadgeView::sizeFor(BadgeKind kind) {
    return {TextLine{text(kind), Theme::microStrong(), {}}.width() + 2 * kPadding, kHeight};
}

void BadgeView::paint(QPainter& painter, QPointF topLeft, BadgeKind kind) {
    const BadgeLook look = lookOf(kind);
    const QRectF r(topLeft, sizeFor(kind));
    // The painter may belong to a row that goes on drawing, so its state is put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(r, kCornerRadius), look.fill);
    TextLine{text(kind), Theme::microStrong(), look.ink}.paint(painter, r.adjusted(kPadding, 0, -kPadding, 0));
    painter.restore();
}

QSize BadgeView::sizeHint() const { return ceilSize(sizeFor(kind_)); }

void BadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QPointF(0, 0), kind_);
}

SensorChip::SensorChip(std::optional<Sensor> sensor, QWidget* parent) : QWidget(parent), sensor_(sensor) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The fixed parts add up to 5 + 10 + 4 + 7 = 26, so a word 40 wide makes a chip 66 wide. `paint`
// lays the parts out by the same constants; change both together.
QSizeF SensorChip::sizeFor(std::optional<Sensor> sensor) {
    const qreal word = TextLine{sensorStyle(sensor).word, Theme::micro(), {}}.width();
    return {kLeading + kGlyphSize + kSpacing + word + kTrailing, kHeight};
}

void SensorChip::paint(QPainter& painter, QPointF topLeft, std::optional<Sensor> sensor) {
    const SensorStyle& style = sensorStyle(sensor);
    const QRectF r(topLeft, sizeFor(sensor));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(r, kCornerRadius), Theme::chipSubtle());
    const QRectF glyph(r.left() + kLeading, r.center().y() - kGlyphSize / 2, kGlyphSize, kGlyphSize);
    GlyphView{style.glyph, kGlyphSize}.paint(painter, glyph, style.color);
    // The word gets exactly the width measured in `sizeFor`: in a chip 66 wide at x = 0 the glyph
    // ends at 15, the word starts at 19 and has 66 - 7 - 15 - 4 = 40.
    TextLine{style.word, Theme::micro(), Theme::textPrimary()}.paint(
        painter, QRectF(glyph.right() + kSpacing, r.top(), r.right() - kTrailing - glyph.right() - kSpacing, r.height()));
    painter.restore();
}

QSize SensorChip::sizeHint() const { return ceilSize(sizeFor(sensor_)); }

void SensorChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QPointF(0, 0), sensor_);
}

AppIconView::AppIconView(std::optional<QString> bundleID, QString name, qreal size, QWidget* parent)
    : QWidget(parent), bundleID_(std::move(bundleID)), name_(std::move(name)), size_(size) {
    setFixedSize(ceilSize({size, size}));
}

QString AppIconView::placeholderLetter(const QString& name) {
    if (name.isEmpty()) return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    // Steps over a whole grapheme, so a letter followed by a combining accent, or a surrogate
    // pair, is not split. Should no boundary be found, one code unit is taken.
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

std::optional<QImage> AppIconView::iconFor(const std::optional<QString>& bundleID) {
    // Without an identifier there is nothing to look up, and `paint` falls back to the letter
    // tile.
    if (!bundleID) return std::nullopt;
    return AppInfo::icon(*bundleID);
}

void AppIconView::paint(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon, const QString& name) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A null image counts as no icon, else the square would stay blank.
    if (icon && !icon->isNull()) {
        painter.drawImage(square, *icon);
    } else {
        painter.fillPath(continuousRoundedRect(square, kCornerRadius), Theme::appIcon());
        const QString letter = placeholderLetter(name);
        if (!letter.isEmpty()) {
            // The letter scales with the tile: a square of 24 gives a font size of 0.46 * 24 =
            // 11.04.
            painter.setFont(Theme::systemFont(kLetterScale * square.width(), QFont::Bold));
            painter.setPen(Theme::textPrimary());
            painter.drawText(square, int(Qt::AlignCenter | Qt::TextSingleLine), letter);
        }
    }
    painter.restore();
}

QSize AppIconView::sizeHint() const { return ceilSize({size_, size_}); }

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_), iconFor(bundleID_), name_);
}

ZfDivider::ZfDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ZfDivider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Theme::divider()); }

} // namespace kv

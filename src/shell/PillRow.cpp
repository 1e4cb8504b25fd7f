/*
 * Builds and paints one pill row: a clickable label and a close button laid out at fixed positions
 * on a surface in the sensor's colour. setUse passes a new use to both children, and a repeating
 * timer calls tick, which works out the elapsed time and hands the label finished text. The label
 * keeps no time of its own.
 */
#include "shell/PillRow.h"

#include "core/Fmt.h"
#include "kit/ColorMath.h"
#include "kit/GlyphView.h"
#include "kit/SensorStyle.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "platform/Clock.h"
#include "shell/OverlayCloseButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {
namespace {

constexpr qreal kTextSpacing = 1;
constexpr qreal kMinGap = 2;


QFont nameFont() { return Theme::systemFont(12, QFont::DemiBold); }
QFont sensorFont() { return Theme::systemFont(10); }
QFont clockFont() { return Theme::monospaced(Theme::systemFont(11, QFont::Medium)); }

const QString kOpenTip = QStringLiteral("Open Kestravine");

} // namespace

PillLabel::PillLabel(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(kOpenTip);
    setAccessibleName(kOpenTip);
}

void PillLabel::setUse(const AppModel::ActiveUse& use) {
    use_ = use;
    // The accessible name stays the action, opening the app; the description tells which use the
    // row stands for.
    setAccessibleDescription(use_.appName + u' ' + fullName(use_.key.sensor));
    update();
}

void PillLabel::setClockText(const QString& text) {
    // Ticks that yield the same text end here and cost no repaint.
    if (text == clock_) return;
    clock_ = text;
    update();
}

QSize PillLabel::sizeHint() const {
    const qreal texts = QFontMetricsF(nameFont()).height() + kTextSpacing + QFontMetricsF(sensorFont()).height();
    // Only the height counts, the taller of the circle and the two text lines; the width of 0 is
    // unused because PillRow sets the label's geometry itself.
    return {0, int(std::ceil(std::max(kCircle, texts)))};
}

void PillLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SensorStyle& style = sensorStyle(use_.key.sensor);
    const QRectF bounds = rect();

    const QRectF circle(0, bounds.center().y() - kCircle / 2, kCircle, kCircle);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(style.color, 0.14));
    p.drawEllipse(circle);
    GlyphView{style.glyph, kGlyphSize}.paint(p, circle, style.color);

    const QString clockText = clock_;
    // The clock is measured first and takes its full width at the right; the name and sensor lines
    // share what is left.
    const qreal clockWidth = std::ceil(QFontMetricsF(clockFont()).horizontalAdvance(clockText));
    const QRectF clockRect(bounds.right() - clockWidth, bounds.top(), clockWidth, bounds.height());
    p.setFont(clockFont());
    p.setPen(Qt::white);
    p.drawText(clockRect, Qt::AlignRight | Qt::AlignVCenter, clockText);

    const qreal textLeft = circle.right() + kSpacing;
    // With a label 194 wide and a clock of 40, the clock starts at 154 and the texts at 26 + 8 =
    // 34, which leaves 154 - 2 - 34 = 118. The floor of 0 keeps a very long clock from giving a
    // negative width.
    const qreal textWidth = std::max<qreal>(0, clockRect.left() - kMinGap - textLeft);
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const qreal sensorHeight = QFontMetricsF(sensorFont()).height();
    const qreal top = bounds.center().y() - (nameHeight + kTextSpacing + sensorHeight) / 2;
    TextLine{use_.appName, nameFont(), Qt::white}.paint(p, QRectF(textLeft, top, textWidth, nameHeight));
    TextLine{fullName(use_.key.sensor), sensorFont(), withAlpha(Qt::white, 0.75)}.paint(
        p, QRectF(textLeft, top + nameHeight + kTextSpacing, textWidth, sensorHeight));
}

PillRow::PillRow(AppModel& model, const Clock& clock, Scheduler& scheduler, const AppModel::ActiveUse& use,
                 QWidget* parent)
    : QWidget(parent), model_(model), clock_(clock), ticker_(&scheduler) {
    label_ = new PillLabel(this);
    connect(label_, &QAbstractButton::clicked, this, [this] {
        // Runs a copy, so the function stays alive even if openMain is replaced during the call;
        // an unset one does nothing.
        if (const auto fn = model_.openMain) fn();
    });
    // Reads use_ at the time of the click, so after a setUse the button hides the event the row
    // shows now, not the one it was built with.
    close_ = new OverlayCloseButton(QString(), [this] { model_.hidePill(use_.eventID); }, this);
    const int h = std::max(label_->sizeHint().height(), int(OverlayCloseButton::kSide)) + 2 * kPadding;
    setFixedSize(kWidth, h);
    const int closeX = kWidth - kPadding - int(OverlayCloseButton::kSide);
    close_->move(closeX, (h - int(OverlayCloseButton::kSide)) / 2);
    // The close button starts at 238 - 6 - 26 = 206, so the label gets 206 - 6 - 6 = 194 and ends
    // at 200, 6 short of the button.
    label_->setGeometry(kPadding, kPadding, closeX - kSpacing - kPadding, h - 2 * kPadding);
    // Needs label_ and close_ to exist already, since setUse writes to both.
    setUse(use);
    ticker_.reset(scheduler.every(kTick, [this] { tick(); }, this));
}

void PillRow::setUse(const AppModel::ActiveUse& use) {
    use_ = use;
    label_->setUse(use_);
    close_->setLabel(QStringLiteral("Hide ") + use_.appName + u' ' + fullName(use_.key.sensor) +
                     QStringLiteral(" indicator for this session"));
    // Shows the new start's elapsed time at once instead of leaving the old clock up until the
    // next timer tick.
    tick();
    update();
}

void PillRow::tick() { label_->setClockText(Fmt::clock(secondsBetween(use_.start, clock_.now()))); }

OverlaySurface PillRow::surface() const { return {sensorStyle(use_.key.sensor).color, kRadius}; }

void PillRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const OverlaySurface s = surface();
    s.paintBackground(p, rect());
    s.paintBorder(p, rect());
}

} // namespace kv

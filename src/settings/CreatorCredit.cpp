/*
 * Paints and runs a clickable credit card whose look is computed from the clock at each paint, so
 * no animation state is stored between frames. The timeline just requests repaints; paintEvent()
 * turns drawnTime() into a CreditFrame and hoverProgress() into a blend factor, then hands both
 * down to the monogram and pill painters. refresh() starts or stops the timeline whenever
 * visibility or Reduce Motion changes. refreshLink() decides whether the card acts as a link, and
 * that flag also governs pill width, hover and focus. Size hints and painting share the same fonts
 * and spacing, so they have to change together.
 */
#include "settings/CreatorCredit.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/KestravineMark.h"
#include "kit/Motion.h"
#include "kit/PanelViewport.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "settings/SettingsSurface.h"
#include "updater/UpdateManager.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Shared by sizeHint(), pillRect() and the painting code; a spacing changed in just one of them
// would make the reserved width disagree with what is drawn.
constexpr qreal kPadX = 12, kPadY = 9, kSpacing = 11, kPillHeight = 24, kPillPad = 10;

// Each font has one definition, because the text is measured in one place and drawn in another,
// and elision is right only when both use the same font.
QFont madeByFont() { return Theme::systemFont(11, QFont::Medium); }
QFont nameFont() { return Theme::systemFont(12, QFont::Bold); }
QFont versionFont() { return Theme::monospaced(Theme::systemFont(10, QFont::Medium)); }
QFont pillFont() { return Theme::systemFont(10, QFont::DemiBold); }
const QString& madeBy() {
    static const QString s = QStringLiteral("Made by");
    return s;
}

// The M's corners as fractions of the canvas.
constexpr QPointF kM[] = {{0.24, 0.74}, {0.24, 0.28}, {0.5, 0.56}, {0.76, 0.28}, {0.76, 0.74}};

QPointF scaled(QPointF p, QSizeF s) { return {p.x() * s.width(), p.y() * s.height()}; }

// The clamp matters because a late tick can leave the elapsed fraction above 1; the curve then
// stays at its end value.
double easeOut(double x) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(x, 0.0, 1.0));
}

qreal mix(qreal a, qreal b, double t) { return a + (b - a) * t; }

} // namespace

CreditFrame CreditFrame::at(double t, bool reduceMotion) {
    CreditFrame f;
    f.pulse = std::fmod(t, 2.6) / 2.6;
    f.phase = std::fmod(t, 3.6) / 3.6;
    f.angle = std::fmod(t, 5.5) / 5.5 * 360;
    f.dot = reduceMotion ? 0.85 : 0.55 + 0.45 * std::sin(2.6 * t);
    return f;
}

CreatorCredit::CreatorCredit(PanelViewport* viewport, QWidget* parent) : QAbstractButton(parent), viewport_(viewport) {
    setAttribute(Qt::WA_Hover);
    FocusRing::track(this);
    // The card takes whatever width the layout offers, while its height stays at the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshLink();
    setAccessibleName(accessibleLabel());
    // Silent where no browser is installed: the desktop opener hands the link on only where one is.
    connect(this, &QAbstractButton::clicked, this, [] { DesktopOpener::system().open(website()); });
    // With a null viewport there is nothing to connect, and isPaused() stays true, so the card
    // remains on its still frame.
    if (viewport) connect(viewport, &PanelViewport::isVisibleChanged, this, [this] { refresh(); });
    connect(&MotionNotifier::instance(), &MotionNotifier::reduceMotionChanged, this, [this] { refresh(); });
}

// Both macros must expand to string literals, since QStringLiteral accepts nothing else.
QString CreatorCredit::authorName() { return QStringLiteral(KV_AUTHOR_NAME); }
QString CreatorCredit::authorDomain() { return QStringLiteral(KV_AUTHOR_DOMAIN); }

const QUrl& CreatorCredit::website() {
    static const QUrl url(QStringLiteral("https://") + authorDomain() + u'/');
    return url;
}

QString CreatorCredit::accessibleLabel() {
    return madeBy() + u' ' + authorName() + QStringLiteral(", visit ") + authorDomain();
}

QString CreatorCredit::helpText() { return QStringLiteral("Open ") + authorDomain() + QStringLiteral(" in your browser"); }

QString CreatorCredit::versionLine() {
    return authorDomain() + QStringLiteral(" · Kestravine Version ") + UpdateManager::installedVersion();
}

// A window 0.35 long slides over the path, entering at its start and leaving at its end, which is
// why the factor is 1 + 0.35. Pulse 0.1 gives 0 to 0.135, 0.5 gives 0.325 to 0.675, and 0.9 gives
// 0.865 to 1. At pulse 0 both ends are 0 and nothing is lit, so the paused card shows no
// highlight.
std::optional<std::pair<qreal, qreal>> CreatorCredit::highlight(double pulse) {
    const qreal from = std::max(1.35 * pulse - 0.35, 0.0);
    const qreal to = std::min(1.35 * pulse, 1.0);
    if (!(to > from)) return std::nullopt;
    return std::pair{from, to};
}

QPainterPath CreatorCredit::monogramPath(QSizeF canvas) {
    QPainterPath path(scaled(kM[0], canvas));
    for (std::size_t i = 1; i < std::size(kM); ++i) path.lineTo(scaled(kM[i], canvas));
    return path;
}

// Works on distance along the path, not on corner numbers, so the light moves evenly over strokes
// of different length. On a 28 × 28 canvas the corners lie at about 0, 12.9, 23.6, 34.3 and 47.2.
// The piece from 0.325 to 0.675 runs from 15.3 to 31.8: it starts on the first diagonal, turns at
// the middle corner and ends on the second diagonal.
QPainterPath CreatorCredit::monogramPiece(QSizeF canvas, qreal from, qreal to) {
    QPainterPath piece;
    qreal lengths[std::size(kM)] = {0};
    for (std::size_t i = 1; i < std::size(kM); ++i)
        lengths[i] = lengths[i - 1] + QLineF(scaled(kM[i - 1], canvas), scaled(kM[i], canvas)).length();
    const qreal total = lengths[std::size(kM) - 1];
    const qreal a = std::clamp(from, qreal(0), qreal(1)) * total;
    const qreal b = std::clamp(to, qreal(0), qreal(1)) * total;
    if (!(b > a)) return piece;
    auto at = [&](qreal d) {
        // Finds the segment whose end is at or beyond d. The search stops at the last segment, so
        // a d that rounding pushes past the total cannot index outside the array.
        std::size_t i = 1;
        while (i + 1 < std::size(kM) && lengths[i] < d) ++i;
        const qreal seg = lengths[i] - lengths[i - 1];
        // An empty canvas gives segments of zero length; the test avoids dividing by zero.
        const qreal f = seg > 0 ? (d - lengths[i - 1]) / seg : 0;
        return scaled(kM[i - 1], canvas) + (scaled(kM[i], canvas) - scaled(kM[i - 1], canvas)) * f;
    };
    piece.moveTo(at(a));
    // Adds the inner corners strictly between the two ends. A corner lying exactly on an end is
    // already placed by moveTo or the final lineTo.
    for (std::size_t i = 1; i + 1 < std::size(kM); ++i)
        if (lengths[i] > a && lengths[i] < b) piece.lineTo(scaled(kM[i], canvas));
    piece.lineTo(at(b));
    return piece;
}

bool CreatorCredit::reduceMotionOn() { return reduceMotion(); }

// viewport_ is a QPointer, so a viewport destroyed before the card reads as null here and counts
// as paused.
bool CreatorCredit::isPaused() const {
    return reduceMotionOn() || !isVisible() || !viewport_ || !viewport_->isVisible();
}

// Pausing returns a fixed time, not the last one drawn, so the still card looks the same whenever
// it stops.
double CreatorCredit::drawnTime() const {
    if (isPaused()) return 0;
    return KestravineMark::referenceSeconds(animationPorts().clock->now());
}

// May be called at any time and repeatedly: a running timeline is left alone, so its tick rhythm
// is not restarted. The closing update() is needed when stopping too, because no further tick
// would come to draw the still frame.
void CreatorCredit::refresh() {
    const bool animate = !isPaused();
    if (animate && !timeline_.isActive()) {
        Scheduler* scheduler = animationPorts().scheduler;
        timeline_.setScheduler(scheduler);
        timeline_.reset(scheduler->every(
            seconds(kTickInterval),
            [this] {
                ++ticks_;
                update();
            },
            this));
    } else if (!animate) {
        timeline_.cancel();
    }
    update();
}

void CreatorCredit::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    refreshLink();
    refresh();
}

void CreatorCredit::refreshLink() {
    // A browser may have been installed or removed since the card was last shown.
    link_ = DesktopOpener::system().canOpen(website());
    if (link_) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    setToolTip(link_ ? helpText() : QString());
    setFocusPolicy(link_ ? Qt::StrongFocus : Qt::NoFocus);
    // enterEvent() is what turns hover on, and it may have done so while the card was still a
    // link; without this reset the hover look would outlast the link.
    if (!link_) setHovered(false);
    // The pill is wider than the plain domain text, so the size hint changes with link_ and the
    // layout has to ask for it again.
    updateGeometry();
    update();
}

void CreatorCredit::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    refresh();
}

// An inactive timer means the ease is over or was skipped, so the target is returned as is.
// Otherwise the result blends from the value at which the ease began: 0.1 s into a hover that
// started at 0, half the time has passed and the ease-out curve gives about 0.68.
double CreatorCredit::hoverProgress() const {
    const double target = hovered_ ? 1 : 0;
    if (!hoverTimer_.isActive()) return target;
    const double elapsed =
        std::chrono::duration<double>(animationPorts().clock->uptime() - hoverStart_).count() / kHoverDuration;
    return mix(hoverFrom_, target, easeOut(elapsed));
}

void CreatorCredit::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    // Has to be read before hovered_ and the timer change, since hoverProgress() depends on both.
    // If the pointer leaves when the look is at 0.6, the way back starts at 0.6 and does not jump
    // to 1 first.
    const double from = hoverProgress();
    hovered_ = hovered;
    hoverTimer_.cancel();
    // Under Reduce Motion no timer is started, so hoverProgress() reports the new target at once.
    if (!reduceMotionOn()) {
        hoverFrom_ = from;
        Scheduler* scheduler = animationPorts().scheduler;
        hoverStart_ = animationPorts().clock->uptime();
        hoverTimer_.setScheduler(scheduler);
        hoverTimer_.reset(scheduler->every(
            seconds(1.0 / 60),
            [this] {
                // Once cancelled, the timer makes hoverProgress() return the exact target, and the
                // update() after it paints that final state.
                if (animationPorts().clock->uptime() - hoverStart_ >= seconds(kHoverDuration)) hoverTimer_.cancel();
                update();
            },
            this));
    }
    update();
}

void CreatorCredit::enterEvent(QEnterEvent* event) {
    // Passing link_ keeps a card without a link from ever taking on the hover look.
    setHovered(link_);
    QAbstractButton::enterEvent(event);
}

void CreatorCredit::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

// The text column must fit the wider of its two lines: "Made by" with the name, or the 5 px dot, a
// 5 px gap and the version line. The height is at least 46, from two paddings of 9 and the 28 px
// monogram.
QSize CreatorCredit::sizeHint() const {
    const qreal line1 = std::max(QFontMetricsF(madeByFont()).height(), QFontMetricsF(nameFont()).height());
    const qreal line2 = std::max<qreal>(5, QFontMetricsF(versionFont()).height());
    const qreal h = 2 * kPadY + std::max(kMonogram, line1 + 1 + line2);
    const qreal textW = std::max(QFontMetricsF(madeByFont()).horizontalAdvance(madeBy()) + 4 +
                                     QFontMetricsF(nameFont()).horizontalAdvance(authorName()),
                                 5 + 5 + QFontMetricsF(versionFont()).horizontalAdvance(versionLine()));
    const qreal w = 2 * kPadX + kMonogram + kSpacing + textW + 8 + pillRect().width();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// Narrower than the preferred width on purpose of layout: the name and version line are elided to
// the space left, so just the monogram and padding are held.
QSize CreatorCredit::minimumSizeHint() const { return {int(std::ceil(2 * kPadX + kMonogram)), sizeHint().height()}; }

// Anchored to the right edge, so a text change on hover moves the left edge, and paintEvent()
// elides the name and version against the new position. The label follows hovered_ and switches at
// once, while the colours ease.
QRectF CreatorCredit::pillRect() const {
    const QString text = hovered_ ? QStringLiteral("Visit") : authorDomain();
    const qreal textWidth = std::ceil(QFontMetricsF(pillFont()).horizontalAdvance(text));
    // Without a browser the site's name stands alone, in plain text.
    const qreal w = link_ ? kPillPad + textWidth + 5 + Symbol::side(9) + kPillPad : textWidth;
    return QRectF(width() - kPadX - w, (height() - kPillHeight) / 2, w, kPillHeight);
}

void CreatorCredit::paintMonogram(QPainter& painter, const QRectF& box, double pulse, double h) const {
    const bool still = reduceMotionOn();
    painter.save();
    const qreal scale = still ? 1 : mix(1, 1.05, h);
    // Moves the origin to the centre, scales, then moves back, so the monogram grows evenly on all
    // sides. Afterwards the canvas starts at 0,0, which is what monogramPath() and monogramPiece()
    // expect.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.width() / 2, -box.height() / 2);
    const QRectF canvas(0, 0, box.width(), box.height());
    QLinearGradient back(canvas.topLeft(), canvas.bottomRight());
    back.setColorAt(0, withAlpha(Theme::brandViolet(), mix(0.3, 0.5, h)));
    back.setColorAt(1, QColor::fromRgbF(14 / 255.f, 11 / 255.f, 22 / 255.f, 0.9f));
    paintSurface(painter, canvas, 8, back,
                 mixColors(withAlpha(Qt::white, 0.16), withAlpha(Theme::vellin(), 0.55), h));
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = mixColors(withAlpha(Theme::textSecondary(), 0.9), Theme::textPrimary(), h);
    painter.strokePath(monogramPath(canvas.size()), QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (!still) {
        if (const auto lit = highlight(pulse)) {
            QLinearGradient light(canvas.topLeft(), canvas.bottomRight());
            light.setColorAt(0, Theme::vellinTint());
            light.setColorAt(1, Theme::vellin());
            painter.strokePath(monogramPiece(canvas.size(), lit->first, lit->second),
                               QPen(QBrush(light), 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
    painter.restore();
}

void CreatorCredit::paintPill(QPainter& painter, const QRectF& pill, double h) const {
    if (!link_) {
        painter.setFont(pillFont());
        painter.setPen(Theme::textSecondary());
        // The extra pixel of width keeps a rounded-down text rectangle from cutting the last
        // letter.
        painter.drawText(pill.adjusted(0, 0, 1, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                         authorDomain());
        return;
    }
    paintCapsule(painter, pill, mixColors(withAlpha(Qt::white, 0.07), Theme::brandPrimary(), h),
                 withAlpha(Qt::white, mix(0.12, 0, h)));
    const QColor ink = mixColors(Theme::textSecondary(), Theme::actionInk(), h);
    const QString text = hovered_ ? QStringLiteral("Visit") : authorDomain();
    const QRectF textRect(pill.left() + kPillPad, pill.top(), QFontMetricsF(pillFont()).horizontalAdvance(text) + 1,
                          pill.height());
    painter.setFont(pillFont());
    painter.setPen(ink);
    painter.drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), text);
    const qreal side = Symbol::side(9);
    QRectF arrow(pill.right() - kPillPad - side, pill.center().y() - side / 2, side, side);
    // The arrow drifts up to 1.5 px right and up as the hover look comes in; Reduce Motion keeps
    // it in place.
    if (!reduceMotionOn()) arrow.translate(1.5 * h, -1.5 * h);
    Symbol::paint(painter, u"arrow.up.right", arrow, 9, ink, QFont::Bold);
}

void CreatorCredit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and frame values are read once, so all parts of one painting show the same moment.
    const double h = hoverProgress();
    const CreditFrame f = frame();
    const QRectF card = rect();

    // Surface: the white fill, the violet-to-vellin wash, and the turning border light.
    paintSurface(painter, card, 12, withAlpha(Qt::white, mix(0.04, 0.08, h)), Qt::NoBrush);
    QLinearGradient wash(card.topLeft(), card.bottomRight());
    wash.setColorAt(0, withAlpha(Theme::brandViolet(), mix(0.07, 0.16, h)));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, withAlpha(Theme::vellin(), mix(0.04, 0.12, h)));
    paintSurface(painter, card, 12, wash, Qt::NoBrush);
    // Qt's conical gradient runs counter-clockwise from its start angle; the light turns clockwise, so
    // the stops are mirrored and the start angle negated.
    QConicalGradient light(card.center(), -f.angle);
    const QColor faint = withAlpha(Qt::white, 0.09);
    // Positions 1 and 0 are the same direction on the circle, so both get the faint colour and the
    // ring shows no seam.
    light.setColorAt(1 - 0, faint);
    light.setColorAt(1 - 0.12, withAlpha(Theme::vellinTint(), mix(0.42, 0.7, h)));
    light.setColorAt(1 - 0.22, withAlpha(Theme::vellin(), mix(0.5, 0.85, h)));
    light.setColorAt(1 - 0.36, faint);
    light.setColorAt(0, faint);
    paintSurface(painter, card, 12, Qt::NoBrush, light);

    const QRectF mono(kPadX, (height() - kMonogram) / 2, kMonogram, kMonogram);
    paintMonogram(painter, mono, f.pulse, h);

    // Texts.
    const QFontMetricsF madeByMetrics(madeByFont()), nameMetrics(nameFont()), versionMetrics(versionFont());
    // Repeats the line heights of sizeHint(), including the 1 px gap; the two must stay in step
    // for the text block to fit and sit centred.
    const qreal line1 = std::max(madeByMetrics.height(), nameMetrics.height());
    const qreal line2 = std::max<qreal>(5, versionMetrics.height());
    const qreal x = mono.right() + kSpacing;
    const qreal top = (height() - (line1 + 1 + line2)) / 2;
    const QRectF pill = pillRect();
    const qreal textRight = pill.left() - 8;
    painter.setFont(madeByFont());
    painter.setPen(Theme::textSecondary());
    const qreal madeByWidth = madeByMetrics.horizontalAdvance(madeBy());
    painter.drawText(QRectF(x, top, madeByWidth + 1, line1), int(Qt::AlignLeft | Qt::AlignVCenter), madeBy());
    const qreal nameX = x + madeByWidth + 4;
    const QString name = nameMetrics.elidedText(authorName(), Qt::ElideRight, std::max<qreal>(0, textRight - nameX));
    const qreal nameWidth = nameMetrics.horizontalAdvance(name);
    // Spans the elided name, not the full one, so the light crosses exactly the letters shown.
    QLinearGradient shimmer(QPointF(nameX, 0), QPointF(nameX + nameWidth, 0));
    // The order of the stops matters when clamping makes positions coincide, as a later colour
    // replaces an earlier one at the same position. At phase 0 the first three all land on 0 and
    // the last of them wins, fading to the primary text colour at 0.22.
    shimmer.setColorAt(std::max(f.phase - 0.28, 0.0), Theme::textPrimary());
    shimmer.setColorAt(std::max(f.phase - 0.08, 0.0), Theme::vellinTint());
    shimmer.setColorAt(f.phase, Theme::vellin());
    shimmer.setColorAt(std::min(f.phase + 0.22, 1.0), Theme::textPrimary());
    painter.setFont(nameFont());
    painter.setPen(QPen(QBrush(shimmer), 1));
    painter.drawText(QRectF(nameX, top, nameWidth + 1, line1), int(Qt::AlignLeft | Qt::AlignVCenter), name);

    const qreal y2 = top + line1 + 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Theme::vellin(), f.dot));
    painter.drawEllipse(QRectF(x, y2 + (line2 - 5) / 2, 5, 5));
    painter.setFont(versionFont());
    painter.setPen(withAlpha(Theme::textSecondary(), 0.85));
    // The offset of 10 is the dot's 5 px plus a 5 px gap; the width is held at zero or more for
    // cards too narrow to leave any room.
    const QRectF versionRect(x + 10, y2, std::max<qreal>(0, textRight - x - 10), line2);
    painter.drawText(versionRect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     versionMetrics.elidedText(versionLine(), Qt::ElideRight, versionRect.width()));

    paintPill(painter, pill, h);
    // Drawn last so that no card layer covers the ring.
    FocusRing::paint(painter, this, rect(), 12);
}

} // namespace kv

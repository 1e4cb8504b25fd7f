/*
 * Paints a capsule holding a status dot and a line of text, sized to that text. `setLook` is the
 * one entry for changes. `sizeHint` and `paintEvent` lay out the same font and paddings
 * separately, so a change to one must be made in the other.
 */
#include "shell/StatusPill.h"

#include "kit/ColorMath.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "shell/CardFrame.h"

#include <QPainter>

#include <cmath>

namespace kv {

StatusPill::StatusPill(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

QFont StatusPill::font() {
    QFont f = Theme::caption();
    f.setWeight(QFont::Medium);
    return f;
}

void StatusPill::setLook(MonitorStatusLook look) {
    look_ = std::move(look);
    setAccessibleName(look_.text);
    // The text decides the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const {
    const TextLine text{look_.text, font(), Theme::textPrimary()};
    return {int(std::ceil(2 * kHorizontalPadding + kDot + kSpacing + text.width())),
            int(std::ceil(2 * kVerticalPadding + std::max(kDot, text.height())))};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // A radius of half the height rounds the ends fully.
    paintCard(p, r, r.height() / 2, withAlpha(Qt::white, 0.08), withAlpha(Qt::white, 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(look_.dot);
    p.drawEllipse(QRectF(kHorizontalPadding, (r.height() - kDot) / 2, kDot, kDot));
    const qreal x = kHorizontalPadding + kDot + kSpacing;
    TextLine{look_.text, font(), Theme::textPrimary()}.paint(p, QRectF(x, 0, r.width() - x - kHorizontalPadding, r.height()));
}

} // namespace kv

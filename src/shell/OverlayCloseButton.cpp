/*
 * Draws a round close button of fixed size and runs the stored action when it is clicked. The
 * button paints its own circle and symbol for either hover state, and setLabel feeds the texts
 * that are not drawn.
 */
#include "shell/OverlayCloseButton.h"

#include "kit/ColorMath.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace kv {

OverlayCloseButton::OverlayCloseButton(QString label, std::function<void()> action, QWidget* parent)
    : HoverButton(ZfButtonLabel{QString(), std::nullopt, QStringLiteral("xmark")}, parent), action_(std::move(action)) {
    setFixedSize(int(kSide), int(kSide));
    setLabel(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (const auto fn = action_) fn(); // a copy: the action may remove this button
    });
}

void OverlayCloseButton::setLabel(const QString& label) {
    // An empty label given to the constructor equals the initial label_ and returns here, so a
    // caller such as PillRow sets the real one afterwards.
    if (label == label_) return;
    label_ = label;
    setToolTip(plainToolTip(label));
    setAccessibleName(label);
}

QSizeF OverlayCloseButton::sizeFor(QSizeF) const { return {kSide, kSide}; }

void OverlayCloseButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, hovered() ? 0.22 : 0.09));
    painter.drawEllipse(bounds);
    Symbol::paint(painter, u"xmark", bounds, kSymbolSize, withAlpha(Qt::white, hovered() ? 1.0 : 0.8), QFont::Bold);
}

} // namespace kv

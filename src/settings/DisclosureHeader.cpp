/*
 * Paints a triangle and a label on a checkable button whose open state is kept in a binding. A
 * click writes the wanted state to the binding and then reads it back, so the header shows what
 * the binding reports even when the write was not taken. Nothing here watches the binding: a
 * change made elsewhere needs a call to sync().
 */
#include "settings/DisclosureHeader.h"

#include "kit/FocusRing.h"
#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kv {

DisclosureHeader::DisclosureHeader(QString title, Binding<bool> expanded, QWidget* parent)
    : QAbstractButton(parent), expanded_(std::move(expanded)) {
    setText(title);
    setCheckable(true);
    setChecked(isExpanded());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::track(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button has already toggled itself when clicked arrives, so `checked` is the wanted
    // state. The setChecked() in sync() emits no clicked, so this does not loop.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (expanded_.set) expanded_.set(checked);
        sync();
    });
}

// A binding without a getter reads as closed.
bool DisclosureHeader::isExpanded() const { return expanded_.get && expanded_.get(); }

void DisclosureHeader::sync() {
    if (isChecked() != isExpanded()) setChecked(isExpanded());
    update();
}

QSize DisclosureHeader::sizeHint() const {
    const QFontMetricsF metrics(Theme::labelStrong());
    const qreal width = kTriangle + kSpacing + metrics.horizontalAdvance(text());
    return {int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), kTriangle)))};
}

void DisclosureHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, (height() - kTriangle) / 2, kTriangle, kTriangle);
    QPainterPath triangle;
    if (isExpanded()) {
        triangle.moveTo(box.left(), box.top() + 1.5);
        triangle.lineTo(box.right(), box.top() + 1.5);
        triangle.lineTo(box.center().x(), box.bottom() - 1);
    } else {
        triangle.moveTo(box.left() + 1.5, box.top());
        triangle.lineTo(box.right() - 1, box.center().y());
        triangle.lineTo(box.left() + 1.5, box.bottom());
    }
    triangle.closeSubpath();
    p.fillPath(triangle, Theme::textSecondary());
    p.setFont(Theme::labelStrong());
    p.setPen(Theme::textPrimary());
    const QRectF label(kTriangle + kSpacing, 0, width() - kTriangle - kSpacing, height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // The ring hugs the triangle and label, not the full width a layout may give.
    FocusRing::paint(p, this, QRectF(0, 0, std::min(width(), sizeHint().width()), height()), 4);
}

} // namespace kv

#include "shell/OverlayCloseButton.h"

#include "kit/Symbol.h"

#include <QPainter>

namespace kv {

QString plainToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

OverlayCloseButton::OverlayCloseButton(QString label, std::function<void()> action, QWidget* parent)
    : HoverButton(ZfButtonLabel{QString(), std::nullopt, QStringLiteral("xmark")}, parent), action_(std::move(action)) {
    setFixedSize(int(kSide), int(kSide));
    setLabel(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (const auto fn = action_) fn(); // a copy: the action may remove this button
    });
}

void OverlayCloseButton::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    setToolTip(plainToolTip(label));
    setAccessibleName(label);
}

QSizeF OverlayCloseButton::sizeFor(QSizeF) const { return {kSide, kSide}; }

void OverlayCloseButton::paintButton(QPainter& painter, const QRectF& bounds) const {
    QColor fill(255, 255, 255);
    fill.setAlphaF(hovered() ? 0.22f : 0.09f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(bounds);
    QColor ink(255, 255, 255);
    ink.setAlphaF(hovered() ? 1.0f : 0.8f);
    Symbol::paint(painter, u"xmark", bounds, kSymbolSize, ink, QFont::Bold);
}

} // namespace kv

/*
 * Styles a QMenu as a rounded dark card and settles how its corners disappear. Colours and radii
 * go into a style sheet once, at construction; the corners are decided at each show, when the
 * compositor is looked up and applyShape() either clears the mask or cuts one. Resizing runs
 * applyShape() again with the last answer.
 */
#include "kit/GlassMenu.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/Theme.h"
#include "platform/linux/XcbCompositor.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>

namespace kv {
namespace {

QString rgba(const QColor& c, qreal alpha) {
    // Alpha is written on a 0 to 255 scale and truncated: 0.15 becomes 38.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

QString menuStyleSheet() {
    const QColor white(Qt::white);
    // Each arg() fills the lowest markers left, so the calls below must keep the order %1 to %9.
    return QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; border-radius: %3px; padding: %4px; }"
                          "QMenu::item { color: %5; background-color: transparent; border-radius: %6px;"
                          " padding: 5px 14px 5px 6px; }"
                          "QMenu::item:selected { background-color: %7; }"
                          "QMenu::item:disabled { color: %8; }"
                          "QMenu::icon { padding-left: 6px; }"
                          "QMenu::separator { height: 1px; background: %9; margin: 4px 6px; }")
        .arg(rgba(Theme::window(), 0.97), rgba(white, 0.15))
        .arg(int(GlassMenu::kRadius))
        .arg(GlassMenu::kPadding)
        .arg(Theme::textPrimary().name())
        .arg(int(GlassMenu::kItemRadius))
        .arg(rgba(white, 0.13), rgba(white, 0.25), rgba(white, 0.10));
}

} // namespace

GlassMenu::GlassMenu(const QFont& font, QWidget* parent) : QMenu(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(menuStyleSheet());
    setFont(font);
}

void GlassMenu::applyShape() {
    // Clearing matters even here: a resize before the first show, or an earlier show without a
    // compositor, may have left a mask.
    if (translucent_) {
        clearMask();
        return;
    }
    // Without a compositor a translucent window shows black where it is clear: cut the corners away.
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.fillPath(continuousRoundedRect(QRectF(rect()), kRadius), Qt::black);
    // Painting must end before the image is read for the mask.
    p.end();
    setMask(QBitmap::fromImage(shape.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void GlassMenu::showEvent(QShowEvent* event) {
    translucent_ = XcbCompositor().isRunning();
    applyShape();
    QMenu::showEvent(event);
}

void GlassMenu::resizeEvent(QResizeEvent* event) {
    QMenu::resizeEvent(event);
    // The mask is made for one size in pixels, so a new size needs a new one.
    applyShape();
}

} // namespace kv

/*
 * Supplies the fonts, colours and small widget helpers that tabs draw with, and keeps no state:
 * each colour is read from the theme at the moment of the call. secondary() and the band for
 * alternate rows are text() at a lower alpha, so they follow it between light and dark. The
 * palettes that applyPalette() and setForeground() write are snapshots, so they must be written
 * again after an appearance change; a callback handed to followAppearance() can do that.
 */
#include "inspector/InspectorViewStyle.h"

#include "kit/AppearanceNotifier.h"
#include "kit/FocusRing.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace kv {

QFont InspectorViewStyle::title(QFont::Weight weight) { return Theme::systemFont(17, weight); }
QFont InspectorViewStyle::body() { return Theme::systemFont(13); }
QFont InspectorViewStyle::caption() { return Theme::systemFont(10); }

QColor InspectorViewStyle::text() { return Theme::inspectorText().current(); }

QColor InspectorViewStyle::secondary() {
    QColor c = text();
    c.setAlphaF(0.5f);
    return c;
}

QColor InspectorViewStyle::warning() { return Theme::systemOrange().current(); }

QIcon InspectorViewStyle::symbolIcon(QStringView name, const QColor& color) {
    constexpr int kSide = 16;
    QPixmap pixmap(kSide * 2, kSide * 2);
    // The pixmap has 32 by 32 device pixels; at ratio 2 the painter sees 16 by 16 units, so the
    // ratio must be set before the painter opens.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Symbol::paint(p, name, QRectF(0, 0, kSide, kSide), 12, color);
    p.end();
    return QIcon(pixmap);
}

void InspectorViewStyle::applyPalette(QWidget& tab) {
    QPalette palette = tab.palette();
    QColor band = text();
    band.setAlphaF(0.045f);
    palette.setColor(QPalette::AlternateBase, band);
    palette.setColor(QPalette::PlaceholderText, secondary());
    // The band and placeholder colours above go to all colour groups, but these roles are dimmed
    // for Disabled alone.
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, secondary());
    tab.setPalette(palette);
}

void InspectorViewStyle::followAppearance(QWidget* owner, std::function<void()> apply) {
    apply();
    QObject::connect(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged, owner, apply);
}

QLabel* InspectorViewStyle::label(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void InspectorViewStyle::showFocusRing(QWidget* control, std::function<QRectF()> shape) {
    FocusRing::overlay(control, std::move(shape), 5, [] { return Theme::inspectorTint().current(); });
}

void InspectorViewStyle::setForeground(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

} // namespace kv

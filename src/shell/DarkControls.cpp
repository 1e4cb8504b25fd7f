/*
 * Gives a widget a shared Fusion style and a palette derived from the theme's window colour.
 */
#include "shell/DarkControls.h"

#include "kit/Theme.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace kv {
namespace {

// Created on the first call and kept for the whole run: QWidget::setStyle takes no ownership, so
// every widget can point at the same object.
QStyle* fusion() {
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}

QPalette darkPalette() {
    QPalette p;
    const QColor window = Theme::window();
    // All three groups get the same colours, so a control looks no different when its window loses
    // focus or it is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::Base, window);
        p.setColor(g, QPalette::Button, window.lighter(130));
        p.setColor(g, QPalette::Mid, window.lighter(160));
        p.setColor(g, QPalette::Dark, window.darker(140));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Light, window.lighter(180));
        p.setColor(g, QPalette::WindowText, Theme::textPrimary());
        p.setColor(g, QPalette::Text, Theme::textPrimary());
        p.setColor(g, QPalette::ButtonText, Theme::textPrimary());
        p.setColor(g, QPalette::Highlight, Theme::vellin());
    }
    return p;
}

} // namespace

void useDarkControls(QWidget* widget) {
    // The factory returns null when it has no such style; the widget then keeps its own but still
    // gets the palette.
    if (QStyle* style = fusion()) widget->setStyle(style);
    widget->setPalette(darkPalette());
}

} // namespace kv

#pragma once
// How the tray icon is inked for the tray it sits on. The plain mark (nothing in use) takes the
// tray's own foreground where the tray publishes one, else the colour that contrasts with the tray's
// background where that can be read, else the desktop's appearance (black on light, white on dark)
// with an edge of the other colour around every shape, so that the icon shows on a tray of any colour.
#include "platform/Appearance.h"
#include "platform/TrayColors.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace kv {

struct TrayInk {
    QColor plain;               // the plain mark's colour
    bool dark = false;          // whether the tray is dark: the coloured states draw a white mark on it
    std::optional<QColor> edge; // the outline drawn when nothing is known of the tray

    bool operator==(const TrayInk&) const = default;

    static TrayInk forTray(const TrayColors& tray, Appearance desktop);
    // Whether text or a mark in `color` needs a light ink beside it.
    static bool isDarkColor(const QColor& color);

    // `shape` inked in `color` (its alpha kept).
    static QImage tinted(const QImage& shape, const QColor& color);
    // `image` drawn a little smaller inside a contrasting outline of `edge`, as wide as a 16-pixel
    // square's pixel and growing with the size.
    static QImage outlined(const QImage& image, const QColor& edge);
    static int edgeWidth(int side);
};

} // namespace kv

/*
 * Turns Qt's screens into ScreenInfo values, asked afresh on each call, with the integer whole and
 * available areas widened to floating-point rectangles and the last field fixed at 0.
 */
#include "platform/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace kv {

ScreenInfo QtScreens::info(const QScreen& screen) {
    return ScreenInfo{QRectF(screen.geometry()), QRectF(screen.availableGeometry()), 0};
}

std::vector<ScreenInfo> QtScreens::all() const {
    std::vector<ScreenInfo> out;
    for (const QScreen* s : QGuiApplication::screens())
        if (s) out.push_back(info(*s));
    return out;
}

std::optional<ScreenInfo> QtScreens::main() const {
    if (const QScreen* s = QGuiApplication::primaryScreen()) return info(*s);
    return std::nullopt;
}

} // namespace kv

/*
 * Selects Qt's xcb plugin through the environment; the prefix test also spares offscreen values
 * with options appended.
 */
#include "platform/linux/X11Platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace kv {

void preferX11Platform() {
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (asked.startsWith("offscreen")) return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace kv

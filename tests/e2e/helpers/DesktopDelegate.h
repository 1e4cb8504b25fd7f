#pragma once
// The application's delegate as the desktop helpers run it: the system's own parts on the X display
// they are given, without the signal handlers (the test ends a helper, not a signal).
#include "HelperLines.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "shell/AppDelegate.h"

namespace kv::helper {

inline AppDelegate::Parts desktopParts() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) fail("not on X11");
    AppDelegate::Parts parts = AppDelegate::Parts::system();
    parts.catchSignals = false;
    return parts;
}

// Waits until the controller's panel is active and has come to rest; the panel.
inline GlassPanel* awaitPanel(GlassPanelController* controller) {
    GlassPanel* panel = controller->panel();
    if (!QTest::qWaitForWindowActive(panel, 60000)) fail("the panel never became active");
    if (!QTest::qWaitFor([&] { return !controller->isSliding(); }, 60000)) fail("the panel never came to rest");
    return panel;
}

} // namespace kv::helper

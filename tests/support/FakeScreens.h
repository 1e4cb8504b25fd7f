#pragma once
// Displays and a compositor for tests: whatever frames the test lists, and a switchable compositor.
#include "platform/Compositor.h"
#include "platform/ScreenInfo.h"

namespace kv::test {

class FakeScreens final : public Screens {
public:
    std::vector<ScreenInfo> screens;
    std::optional<ScreenInfo> mainScreen;

    std::vector<ScreenInfo> all() const override { return screens; }
    std::optional<ScreenInfo> main() const override { return mainScreen; }
};

class FakeCompositor final : public Compositor {
public:
    bool running = true;
    mutable int asked = 0;
    bool isRunning() const override {
        ++asked;
        return running;
    }
};

// Two displays side by side: A with a 27-pixel top bar, B to its right with a 40-pixel bar at its bottom.
inline ScreenInfo screenA() { return {QRectF(0, 0, 1440, 900), QRectF(0, 27, 1440, 873), 0}; }
inline ScreenInfo screenB() { return {QRectF(1440, 0, 800, 600), QRectF(1440, 0, 800, 560), 0}; }

} // namespace kv::test

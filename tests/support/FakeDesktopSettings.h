#pragma once
// Desktop settings that a test sets by hand; each change runs the callbacks as the real source does.
#include "platform/DesktopSettings.h"

namespace kv::test {

class FakeDesktopSettings final : public DesktopSettings {
public:
    Appearance appearance() const override { return appearance_; }
    bool reduceMotion() const override { return reduceMotion_; }

    void setAppearance(Appearance appearance) {
        if (appearance == appearance_) return;
        appearance_ = appearance;
        if (onAppearanceChanged) onAppearanceChanged(appearance);
    }
    void setReduceMotion(bool reduceMotion) {
        if (reduceMotion == reduceMotion_) return;
        reduceMotion_ = reduceMotion;
        if (onReduceMotionChanged) onReduceMotionChanged(reduceMotion);
    }

private:
    Appearance appearance_ = Appearance::light;
    bool reduceMotion_ = false;
};

} // namespace kv::test

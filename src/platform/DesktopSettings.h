#pragma once
// The desktop's light or dark appearance and its Reduce Motion accessibility setting.
#include "platform/Appearance.h"

#include <functional>

namespace kv {

// Until the desktop has answered, and when nothing answers, the appearance is light and Reduce Motion
// is off. Each callback runs on the main thread, once per change of its value, including the change
// from that default to the desktop's first answer.
class DesktopSettings {
public:
    virtual ~DesktopSettings() = default;

    std::function<void(Appearance)> onAppearanceChanged;
    std::function<void(bool reduceMotion)> onReduceMotionChanged;

    virtual Appearance appearance() const = 0;
    virtual bool reduceMotion() const = 0;
};

} // namespace kv

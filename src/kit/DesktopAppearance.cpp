/*
 * Puts one callback on the settings and runs it once for the current value; an unchanged
 * appearance is skipped.
 */
#include "kit/DesktopAppearance.h"

#include "kit/Theme.h"
#include "platform/DesktopSettings.h"

namespace kv {

void followDesktopAppearance(DesktopSettings& settings) {
    auto follow = [](Appearance appearance) {
        if (appearance != Theme::appearance()) Theme::setAppearance(appearance);
    };
    settings.onAppearanceChanged = follow;
    follow(settings.appearance());
}

} // namespace kv

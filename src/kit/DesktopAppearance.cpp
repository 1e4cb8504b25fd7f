#include "kit/DesktopAppearance.h"

#include "kit/Theme.h"
#include "platform/DesktopSettings.h"

namespace kv {

void followDesktopAppearance(DesktopSettings& settings) {
    settings.onAppearanceChanged = [](Appearance appearance) {
        if (appearance != Theme::appearance()) Theme::setAppearance(appearance);
    };
    if (settings.appearance() != Theme::appearance()) Theme::setAppearance(settings.appearance());
}

} // namespace kv

#pragma once
// Keeps the theme's appearance on the desktop's light or dark setting.
namespace kv {

class DesktopSettings;

// Sets the theme's appearance from `settings` now and on each change; takes over
// `settings.onAppearanceChanged`.
void followDesktopAppearance(DesktopSettings& settings);

} // namespace kv

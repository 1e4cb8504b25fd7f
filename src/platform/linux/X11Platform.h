#pragma once
// The glass panels place themselves where the shell says, which Wayland does not allow: the application
// runs on X11 (through XWayland where needed). Renders and tests that ask for the offscreen platform keep it.
namespace kv {

// Sets QT_QPA_PLATFORM to "xcb" unless it names "offscreen". Call before the application object exists.
void preferX11Platform();

} // namespace kv

#pragma once
// The default file names this platform's own capture tools give what they save, as the words a
// normalised base name starts with (lower case, runs of "_", "-" and " " made one blank).
//
// GNOME Screenshot and GNOME Shell save "Screenshot from 2026-12-16 21-46-43.png", KDE Spectacle
// "Screenshot_20261216_214643.png", Xfce "Screenshot_2026-12-16_21-46-43.png"; GNOME Shell's and
// KDE's screen recorders save "Screencast from 2026-12-16 21-46-43.webm" and
// "Screencast_20261216_214643.webm". Names a desktop translates ("Bildschirmfoto vom …") are not
// among them.
#include <array>

namespace kv::DesktopCaptureNames {

// Names of saved screenshots, tried on images.
inline constexpr std::array<const char16_t*, 1> screenshots{u"screenshot"};
// Names of saved screen recordings, tried on movies besides the recording names of the capture rules.
inline constexpr std::array<const char16_t*, 1> screencasts{u"screencast"};

} // namespace kv::DesktopCaptureNames

#pragma once
// The one dark palette of the windows that are drawn dark whatever the desktop (the History window
// and the dialogs it opens): every role a dialog drawn by the widget style reads (text on the window,
// text on lists and fields, buttons, the selection, placeholders, tooltips) is set for every colour
// group, and disabled text is dimmed.
#include <QPalette>

namespace kv {

QPalette darkPalette();

} // namespace kv

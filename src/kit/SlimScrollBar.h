#pragma once
// The slim scroll bar of the dark windows and panels: an 8-point track without arrow buttons, a
// translucent white handle with round ends, and nothing drawn behind it.
#include <QString>

class QScrollBar;

namespace kv::SlimScrollBar {

// The width the bar takes beside the content.
constexpr int kWidth = 8;

// Style sheet rules for a vertical scroll bar; the handle stops `bottomMargin` points above the end.
QString styleSheet(int bottomMargin = 2);

// Gives `bar` the slim look.
void apply(QScrollBar* bar, int bottomMargin = 2);

} // namespace kv::SlimScrollBar

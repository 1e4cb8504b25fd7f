#pragma once
// The slim scroll bar of the dark windows and panels: an 8-point track without arrow buttons, a
// translucent white handle with round ends, and nothing drawn behind it.
#include <QString>

class QScrollBar;

namespace kv::SlimScrollBar {

// Style sheet rules for the vertical scroll bars of the widget it is set on and of its children.
inline const QString kStyleSheet = QStringLiteral(
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
    "QScrollBar::handle:vertical { background: rgba(255,255,255,64); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");

// The width the bar takes beside the content.
constexpr int kWidth = 8;

// Gives `bar` the slim look.
void apply(QScrollBar* bar);

} // namespace kv::SlimScrollBar

#pragma once
// The panels draw dark whatever the desktop: controls drawn by the widget style (the scroll bar)
// take the Fusion style with a fixed dark palette, never the desktop's.
class QWidget;

namespace kv {

// Gives `widget` and its children the dark Fusion look.
void useDarkControls(QWidget* widget);

} // namespace kv

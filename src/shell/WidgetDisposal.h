#pragma once
// Removing child widgets of the panels safely: a widget may be removed from inside its own click
// handler, so it is hidden at once and deleted on a later turn of the event loop.
class QLayout;
class QWidget;

namespace kv {

// Takes `widget` out of `layout` (when given), hides it and deletes it later.
void discardWidget(QWidget* widget, QLayout* layout = nullptr);
// Discards every widget of `layout` and drops its other items.
void clearLayout(QLayout* layout);

} // namespace kv

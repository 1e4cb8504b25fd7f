#pragma once
// The order Tab goes through a window's controls, set by group: first every widget of the first
// group, as the focus chain has them among themselves, then those of the second, and so on; those
// that take the focus only by a click keep their place for when they take the Tab. Widgets in no
// group keep their order among themselves.
#include <QList>

#include <functional>

class QWidget;

namespace kv {

using FocusGroup = std::function<bool(const QWidget*)>;

// Orders the focus chain of `window` by `groups`.
void orderFocus(QWidget* window, const QList<FocusGroup>& groups);

// A group: `area` and the widgets inside it.
FocusGroup focusInside(const QWidget* area);

} // namespace kv

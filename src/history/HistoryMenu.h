#pragma once
// The look of the History window's menus, a row's actions and the search field's editing menu alike:
// the window's dark colours and its label font.
class QMenu;

namespace kv {

void styleHistoryMenu(QMenu* menu);

} // namespace kv

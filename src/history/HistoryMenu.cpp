#include "history/HistoryMenu.h"

#include "kit/DarkPalette.h"
#include "kit/Theme.h"

#include <QMenu>

namespace kv {

void styleHistoryMenu(QMenu* menu) {
    menu->setPalette(darkPalette());
    menu->setFont(Theme::label());
}

} // namespace kv

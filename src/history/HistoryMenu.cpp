#include "history/HistoryMenu.h"

#include "kit/DarkPalette.h"
#include "kit/Theme.h"

#include <QMenu>

namespace kv {

void styleHistoryMenu(QMenu* menu) {
    QPalette pal = darkPalette();
    // The style would etch a greyed item with a light copy of its text: on dark it reads as a smear.
    pal.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    menu->setPalette(pal);
    menu->setFont(Theme::label());
}

} // namespace kv

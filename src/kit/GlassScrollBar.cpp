#include "kit/GlassScrollBar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace kv {

void GlassScrollBar::apply(QAbstractScrollArea* area) {
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: %2px %3px %4px 0; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,64); border-radius: 3px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(kWidth)
            .arg(kTopMargin)
            .arg(kSideMargin)
            .arg(kBottomMargin));
}

} // namespace kv

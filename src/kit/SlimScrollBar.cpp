/*
 * Styles a vertical scroll bar as a bare translucent handle: the arrow buttons get no height and
 * the track is transparent.
 */
#include "kit/SlimScrollBar.h"

#include <QScrollBar>

namespace kv::SlimScrollBar {

QString styleSheet(int bottomMargin) {
    // The chained arg() calls fill %1 with the width first, then %2 with the bottom margin.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 2px 2px %2px 0; }"
                          "QScrollBar::handle:vertical { background: rgba(255,255,255,64); border-radius: 3px;"
                          " min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(kWidth)
        .arg(bottomMargin);
}

void apply(QScrollBar* bar, int bottomMargin) { bar->setStyleSheet(styleSheet(bottomMargin)); }

} // namespace kv::SlimScrollBar

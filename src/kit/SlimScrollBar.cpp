#include "kit/SlimScrollBar.h"

#include <QScrollBar>

namespace kv::SlimScrollBar {

void apply(QScrollBar* bar) { bar->setStyleSheet(kStyleSheet); }

} // namespace kv::SlimScrollBar

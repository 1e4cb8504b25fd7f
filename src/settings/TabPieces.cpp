/*
 * Insets a widget through the margins of a box of its own, so hiding the box takes the inset away
 * too.
 */
#include "settings/TabPieces.h"

#include "kit/Badges.h"

#include <QHBoxLayout>

namespace kv {

QWidget* padded(QWidget* content, int left, int top, int right, int bottom, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(left, top, right, bottom);
    line->setSpacing(0);
    // The layout makes `box` the parent of `content`, which is why insetDivider can create its
    // divider without one.
    line->addWidget(content);
    return box;
}

QWidget* insetDivider(QWidget* parent) { return padded(new ZfDivider, 12, 0, 12, 0, parent); }

} // namespace kv

/*
 * Places the first item as a stretching field and the others as chips, on one line or on several.
 * arrange() holds the whole rule: setGeometry() has it move the items, while heightForWidth() has
 * it only measure, so the height asked for and the height used come from the same steps.
 */
#include "history/ToolbarLayout.h"

#include <QWidget>

#include <algorithm>

namespace kv {

ToolbarLayout::ToolbarLayout(QWidget* parent) : QLayout(parent) {
    // heightForWidth() adds no margins, while setGeometry() lays out inside them, so the two agree
    // only while the margins are zero.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(kSpacing);
}

// The layout owns its items. takeAt() returns null once the list is empty, which ends the loop.
ToolbarLayout::~ToolbarLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ToolbarLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ToolbarLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* ToolbarLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int ToolbarLayout::arrange(const QRect& rect, bool apply) const {
    if (items_.isEmpty()) return 0;
    QLayoutItem* field = items_.first();
    const QList<QLayoutItem*> chips = items_.mid(1);
    int lineHeight = field->sizeHint().height();
    int chipsWidth = 0;
    for (QLayoutItem* c : chips) {
        // Each chip brings the gap before it, so the gap after the field is counted too: chips 50
        // and 60 wide need 6 + 50 + 6 + 60 = 122.
        chipsWidth += kSpacing + c->sizeHint().width();
        lineHeight = std::max(lineHeight, c->sizeHint().height());
    }
    const int fieldLeast = field->minimumSize().width();
    const auto place = [&](QLayoutItem* item, int x, int y, int w) {
        if (!apply) return;
        const int h = item->sizeHint().height();
        item->setGeometry(QRect(x, y + (lineHeight - h) / 2, w, h));
    };

    // One line: the field takes what the chips leave.
    if (fieldLeast + chipsWidth <= rect.width()) {
        const int fieldWidth = rect.width() - chipsWidth;
        place(field, rect.x(), rect.y(), fieldWidth);
        int x = rect.x() + fieldWidth;
        for (QLayoutItem* c : chips) {
            x += kSpacing;
            place(c, x, rect.y(), c->sizeHint().width());
            x += c->sizeHint().width();
        }
        return lineHeight;
    }

    // The field on its own line, the chips below it, wrapped where a chip no longer fits.
    place(field, rect.x(), rect.y(), rect.width());
    int y = rect.y() + lineHeight + kSpacing;
    int x = rect.x();
    for (QLayoutItem* c : chips) {
        const int w = c->sizeHint().width();
        // The first test keeps a chip wider than the whole line from leaving an empty line above
        // it. QRect::right() is x + width - 1, hence the + 1.
        if (x > rect.x() && x + w > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + kSpacing;
        }
        place(c, x, y, w);
        x += w + kSpacing;
    }
    return y + lineHeight - rect.y();
}

int ToolbarLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

int ToolbarLayout::lineCount(int width) const {
    const int line = items_.isEmpty() ? 0 : arrange(QRect(0, 0, 1 << 20, 0), false);
    return line > 0 ? (heightForWidth(width) + kSpacing) / (line + kSpacing) : 0;
}

QSize ToolbarLayout::sizeHint() const {
    // Everything on one line, the field at its preferred width.
    int width = 0;
    for (qsizetype i = 0; i < items_.size(); ++i) width += (i ? kSpacing : 0) + items_[i]->sizeHint().width();
    return QSize(width, heightForWidth(width));
}

QSize ToolbarLayout::minimumSize() const {
    int width = 0;
    for (QLayoutItem* item : items_) width = std::max(width, item->minimumSize().width());
    // Chips are laid out at their preferred width and do not shrink, so the widest one limits how
    // narrow the toolbar can get.
    for (qsizetype i = 1; i < items_.size(); ++i) width = std::max(width, items_[i]->sizeHint().width());
    return QSize(width, heightForWidth(width));
}

void ToolbarLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

} // namespace kv

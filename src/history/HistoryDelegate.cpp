/*
 * Sizes and paints the items of the day list and answers their tooltips, reading each item from
 * the model by row number. sizeHint adds the gap below to contentHeight, and contentRect takes
 * that gap and the right margin off again. Both paint and tooltipAt start from contentRect, so a
 * change there moves the drawing and the hit test together.
 */
#include "history/HistoryDelegate.h"

#include "kit/Badges.h"
#include "kit/FocusRing.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <array>
#include <cmath>

namespace kv {

namespace {

using Kind = HistoryListModel::Kind;

} // namespace

HistoryDelegate::HistoryDelegate(const HistoryListModel& model, HistoryRow::Context ctx, QAbstractItemView* list, int reach)
    : QStyledItemDelegate(list), model_(model), ctx_(std::move(ctx)), list_(list), reach_(reach) {
    // Replaces any lookup the context came with by the cached one. The lambda holds this, so a
    // copy of ctx_ must not outlive the delegate.
    ctx_.icon = [this](const QString& bundleID) { return icon(bundleID); };
}

int HistoryDelegate::contentHeight(Kind kind) {
    // The fonts are fixed for the life of the process, so the three heights are measured once.
    static const std::array<int, 3> heights{int(std::ceil(TextLine{{}, Theme::labelStrong(), {}}.height())),
                                            int(std::ceil(HistoryRow::height(false))),
                                            int(std::ceil(HistoryRow::height(true)))};
    switch (kind) {
    case Kind::header: return heights[0];
    case Kind::row: return heights[1];
    case Kind::captureRow: return heights[2];
    }
    return 0;
}

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A content height of 40 gives an item of 52, or 44 for the last one.
    const bool last = index.row() == model_.rowCount() - 1;
    const qreal gap = last ? kBottomPadding : kItemSpacing;
    return QSize(option.rect.width(), contentHeight(model_.item(index.row()).kind) + int(gap));
}

QRectF HistoryDelegate::contentRect(const QRect& itemRect, Kind kind) const {
    // Measured from the whole list, not its viewport, so the limit stays put when the scroll bar
    // appears: with a list 400 wide and a reach of 16, items 400 and 384 wide both give 384. The
    // lower bound of zero below covers a list narrower than the reach.
    const int width = list_ ? std::min(itemRect.width(), list_->width() - reach_) : itemRect.width();
    return QRectF(itemRect.left(), itemRect.top(), std::max(0, width), contentHeight(kind));
}

void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const HistoryListModel::Item& it = model_.item(index.row());
    const QRectF r = contentRect(option.rect, it.kind);
    if (it.kind == Kind::header) {
        // The count comes first because its width decides how much room the day has to its left.
        const TextLine count{model_.headerCount(index.row()), Theme::caption(), Theme::textDisabled()};
        count.paint(*painter, r, Qt::AlignRight);
        const TextLine day{model_.headerDay(index.row()), Theme::labelStrong(), Theme::textSecondary()};
        day.paint(*painter, r.adjusted(0, 0, -count.width() - 8, 0));
        return;
    }
    HistoryRow::paint(*painter, r, model_.event(index.row()), ctx_);
    // The list's current row, while the keyboard works the list: the kit's ring just inside the tile.
    if (option.state & QStyle::State_HasFocus) FocusRing::draw(*painter, r, r, HistoryRow::kCornerRadius, FocusRing::color());
}

std::optional<QString> HistoryDelegate::tooltipAt(const QModelIndex& index, const QRect& itemRect, QPoint pos) const {
    if (!index.isValid()) return std::nullopt;
    const HistoryListModel::Item& it = model_.item(index.row());
    if (it.kind != Kind::captureRow) return std::nullopt;
    const WatchEvent& e = model_.event(index.row());
    const HistoryRow::Layout l = HistoryRow::layout(contentRect(itemRect, it.kind), e);
    if (!l.fileLine.contains(pos)) return std::nullopt;
    // The model gives the captureRow kind only to events with a capture file, so there is a value
    // to dereference here.
    return HistoryRow::fileTooltip(*e.captureFile);
}

bool HistoryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (const auto tip = tooltipAt(index, option.rect, event->pos())) {
        // Paths are shown as they are, never read as markup.
        QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(*tip, Qt::WhiteSpaceNoWrap), view->viewport());
    } else {
        // Takes down a tooltip still showing from an earlier position.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// A lookup that finds nothing is stored as well, as an empty optional, so an app without an icon
// is not searched for again at each call. Such an entry stays until forgetIcons; hence the test
// against constEnd and not for a value.
std::optional<QImage> HistoryDelegate::icon(const QString& bundleID) const {
    if (const auto it = icons_.constFind(bundleID); it != icons_.constEnd()) return *it;
    const auto found = AppIconView::iconFor(bundleID);
    icons_.insert(bundleID, found);
    return found;
}

} // namespace kv

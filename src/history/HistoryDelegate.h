#pragma once
// Paints the History window's day list: day headers and event rows. Item heights come from the
// item's kind alone (header, row, row with a capture file), never from measuring its texts.
#include "history/HistoryListModel.h"
#include "history/HistoryRow.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace kv {

class HistoryDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Space between items, and below the last one.
    static constexpr qreal kItemSpacing = 12;
    static constexpr qreal kBottomPadding = 4;

    // `list` is the view it paints for; it reaches `reach` past the rows' right edge (room for its
    // scroll bar), so the rows keep that margin whether the bar shows or not.
    HistoryDelegate(const HistoryListModel& model, HistoryRow::Context ctx, QAbstractItemView* list, int reach = 0);

    static int contentHeight(HistoryListModel::Kind kind);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The drawn part of an item whose whole rectangle (gap below included) is `itemRect`.
    QRectF contentRect(const QRect& itemRect, HistoryListModel::Kind kind) const;
    // The tooltip shown at `pos` (view coordinates) over the item: a capture's file line has one.
    std::optional<QString> tooltipAt(const QModelIndex& index, const QRect& itemRect, QPoint pos) const;

    // Looks app icons up again (after a store change, say).
    void forgetIcons() { icons_.clear(); }

private:
    std::optional<QImage> icon(const QString& bundleID) const;

    const HistoryListModel& model_;
    HistoryRow::Context ctx_;
    QAbstractItemView* list_;
    int reach_;
    mutable QHash<QString, std::optional<QImage>> icons_;
};

} // namespace kv

#pragma once
// The History window's day list on screen: one column of items as tall as their kind (the delegate's
// heights), scrolled by pixel. A list view of the toolkit lays every row out again at each insert,
// removal or change, a cost that grows with the history; this one keeps the items' heights summed
// bottom item first, so that an item put in, changed or taken out near the top of the list costs the
// same however long the list below it is.
//
// Items put in or taken out above the item at the top of the view leave that item where it stands.
#include "history/HistoryListModel.h"

#include <QAbstractItemView>

#include <vector>

namespace kv {

class HistoryListView final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget* parent = nullptr);

    // The list shown; the view reads item kinds from it.
    void setListModel(HistoryListModel* model);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // The height of the whole list, its bottom padding included.
    int contentHeight() const;

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return currentIndex(); }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void reset() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    int extent(int row) const;
    // The top of `row` in list coordinates.
    qint64 top(int row) const;
    // The row at `y` in list coordinates, or -1.
    int rowAtY(qint64 y) const;

    HistoryListModel* model_ = nullptr;
    // ends_[k]: the summed extents of the items from the bottom of the list up to the k-th from the
    // bottom (the item at row rowCount - 1 - k), that one included.
    std::vector<qint64> ends_;
};

} // namespace kv

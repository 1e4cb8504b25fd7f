#pragma once
// The History window's day list on screen: one column of items as tall as their kind (the delegate's
// heights), scrolled by pixel. A list view of the toolkit lays every row out again at each insert,
// removal or change, a cost that grows with the history; this one keeps the items' heights summed
// bottom item first, so that an item put in, changed or taken out near the top of the list costs the
// same however long the list below it is.
//
// Items put in or taken out above the item at the top of the view leave that item where it stands.
//
// The list is a Tab stop with a current row (never a day header): the arrows, PageUp/PageDown and
// Home/End move it and scroll it into view, a day's first row together with its header. The current
// row wears the kit's focus ring while the list has the focus and the keyboard brought it or has
// moved the row since (a click alone shows none). The Menu key and Shift+F10 ask for the current
// row's menu. A screen reader hears each row the list makes current.
#include "history/HistoryListModel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QHash>

#include <vector>

namespace kv {

class HistoryListView final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget* parent = nullptr);
    ~HistoryListView() override;

    // The list shown; the view reads item kinds from it.
    void setListModel(HistoryListModel* model);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // The height of the whole list, its bottom padding included.
    int contentHeight() const;

    // Whether the current row shows the focus ring now.
    bool showsCurrent() const;

    // The accessible item of `row`, made on first use and kept until the list's rows change.
    QAccessibleInterface* accessibleItem(int row) const;

signals:
    // The Menu key or Shift+F10 asked for the menu of the current row `index`.
    void rowMenuRequested(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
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
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int extent(int row) const;
    // The top of `row` in list coordinates.
    qint64 top(int row) const;
    // The row at `y` in list coordinates, or -1.
    int rowAtY(qint64 y) const;
    // The nearest event row from `row` on, going by `step` (1 down, -1 up), or -1.
    int eventRow(int row, int step) const;
    // The first event row showing at the top of the view, or -1.
    int firstShownRow() const;
    void requestMenu();
    // Tells a screen reader that the row `index` is now the one in focus.
    void announce(const QModelIndex& index);
    // Lets the accessible items go: their rows are about to stand for other items.
    void forgetAccessibleItems();

    HistoryListModel* model_ = nullptr;
    // ends_[k]: the summed extents of the items from the bottom of the list up to the k-th from the
    // bottom (the item at row rowCount - 1 - k), that one included.
    std::vector<qint64> ends_;
    // The keyboard brought the focus or moved the current row since the last click.
    bool byKeyboard_ = false;
    mutable QHash<int, QAccessible::Id> accessibleItems_;
};

} // namespace kv

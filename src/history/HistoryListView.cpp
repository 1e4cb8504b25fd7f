#include "history/HistoryListView.h"

#include "history/HistoryDelegate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kv {

namespace {

constexpr int kSpacing = int(HistoryDelegate::kItemSpacing);
constexpr int kBottomPadding = int(HistoryDelegate::kBottomPadding);

} // namespace

HistoryListView::HistoryListView(QWidget* parent) : QAbstractItemView(parent) {
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void HistoryListView::setListModel(HistoryListModel* model) {
    model_ = model;
    setModel(model);
    reset();
}

int HistoryListView::extent(int row) const {
    return HistoryDelegate::contentHeight(model_->item(row).kind) + kSpacing;
}

qint64 HistoryListView::top(int row) const {
    return ends_.back() - ends_[ends_.size() - 1 - std::size_t(row)];
}

int HistoryListView::contentHeight() const {
    return ends_.empty() ? 0 : int(ends_.back() - kSpacing + kBottomPadding);
}

int HistoryListView::rowAtY(qint64 y) const {
    if (ends_.empty() || y < 0 || y >= ends_.back()) return -1;
    // The row whose extent holds y: counted from the bottom, the first whose end reaches up to it.
    const qint64 fromBottom = ends_.back() - y;
    const auto k = std::size_t(std::lower_bound(ends_.cbegin(), ends_.cend(), fromBottom) - ends_.cbegin());
    return int(ends_.size() - 1 - k);
}

int HistoryListView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect HistoryListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || std::size_t(index.row()) >= ends_.size()) return {};
    const int row = index.row();
    const bool last = std::size_t(row) == ends_.size() - 1;
    const int height = extent(row) - (last ? kSpacing - kBottomPadding : 0);
    return QRect(0, int(top(row) - verticalOffset()), viewport()->width(), height);
}

QModelIndex HistoryListView::indexAt(const QPoint& point) const {
    const int row = rowAtY(qint64(point.y()) + verticalOffset());
    return row < 0 || !model_ ? QModelIndex() : model_->index(row);
}

void HistoryListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const QRect r = visualRect(index);
    if (!r.isValid()) return;
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(bar->value() + r.top()); break;
    case PositionAtBottom: bar->setValue(bar->value() + r.bottom() + 1 - height); break;
    case PositionAtCenter: bar->setValue(bar->value() + r.center().y() - height / 2); break;
    case EnsureVisible:
        if (r.top() < 0) bar->setValue(bar->value() + r.top());
        else if (r.bottom() >= height) bar->setValue(bar->value() + std::min(r.top(), r.bottom() + 1 - height));
        break;
    }
}

void HistoryListView::paintEvent(QPaintEvent* event) {
    if (!model_ || ends_.empty()) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    for (int row = std::max(0, rowAtY(qint64(area.top()) + verticalOffset())); row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row);
        option.rect = visualRect(index);
        if (option.rect.top() > area.bottom()) break;
        option.state = state | QStyle::State_Enabled;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void HistoryListView::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setSingleStep(HistoryDelegate::contentHeight(HistoryListModel::Kind::row) + kSpacing);
    bar->setRange(0, std::max(0, contentHeight() - page));
    QAbstractItemView::updateGeometries();
}

void HistoryListView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
}

void HistoryListView::reset() {
    QAbstractItemView::reset();
    ends_.clear();
    const int n = model_ ? model_->rowCount() : 0;
    if (n == 0) ends_.shrink_to_fit();
    ends_.reserve(std::size_t(n));
    qint64 sum = 0;
    for (int row = n - 1; row >= 0; --row) ends_.push_back(sum += extent(row));
    updateGeometries();
    viewport()->update();
}

void HistoryListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent.isValid() || !model_) return;
    const int value = verticalOffset();
    const int topRow = rowAtY(value);
    // The new items are the k-th from the bottom for k in [low, low + count).
    const auto count = std::size_t(end - start + 1);
    const std::size_t low = std::size_t(model_->rowCount() - 1 - end);
    qint64 sum = low > 0 ? ends_[low - 1] : 0;
    const qint64 below = sum;
    ends_.insert(ends_.begin() + qsizetype(low), count, 0);
    for (std::size_t i = 0; i < count; ++i) ends_[low + i] = sum += extent(end - int(i));
    const qint64 added = sum - below;
    for (std::size_t k = low + count; k < ends_.size(); ++k) ends_[k] += added;
    updateGeometries();
    if (topRow >= 0 && start <= topRow) verticalScrollBar()->setValue(int(value + added));
    viewport()->update();
}

void HistoryListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (parent.isValid() || !model_) return;
    const int value = verticalOffset();
    const int topRow = rowAtY(value);
    const qint64 firstTop = top(start);
    const std::size_t low = ends_.size() - 1 - std::size_t(end);
    const std::size_t high = ends_.size() - 1 - std::size_t(start);
    const qint64 removed = ends_[high] - (low > 0 ? ends_[low - 1] : 0);
    ends_.erase(ends_.begin() + qsizetype(low), ends_.begin() + qsizetype(high) + 1);
    for (std::size_t k = low; k < ends_.size(); ++k) ends_[k] -= removed;
    updateGeometries();
    // Items gone above the top item leave it where it stands; when the top item itself goes, the
    // item after those taken out comes to where they began.
    if (topRow > end) verticalScrollBar()->setValue(int(value - removed));
    else if (topRow >= start) verticalScrollBar()->setValue(int(std::min<qint64>(value, firstTop)));
    viewport()->update();
}

} // namespace kv

/*
 * Draws a vertical list of day headers and event rows and handles its scrolling, keyboard movement
 * and accessibility. Everything about position rests on ends_, the running sum of row heights
 * counted from the bottom row. Painting, hit testing and scrolling read it, reset builds it, and
 * the row signals patch it in step with the model. Keys, focus and menu requests go through
 * moveCursor, which lands on event rows and passes over headers. A new current row comes back
 * through currentChanged and is announced to assistive tools.
 */
#include "history/HistoryListView.h"

#include "history/HistoryDelegate.h"
#include "history/HistoryListAccessible.h"
#include "kit/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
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
    // The scroll bar's value is a pixel offset into the content; verticalOffset, visualRect and
    // the corrections made when rows come and go all count on that.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    HistoryListAccessible::install();
}

HistoryListView::~HistoryListView() { forgetAccessibleItems(); }

// Interfaces are made on first request and kept by row number. Qt's accessibility cache owns them
// once registered, so the pointer returned is good only until forgetAccessibleItems runs.
QAccessibleInterface* HistoryListView::accessibleItem(int row) const {
    if (!model_ || row < 0 || row >= model_->rowCount()) return nullptr;
    if (const auto it = accessibleItems_.constFind(row); it != accessibleItems_.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto* item = new HistoryItemAccessible(const_cast<HistoryListView*>(this), row);
    accessibleItems_.insert(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

// Each interface was built for a fixed row number, so when rows shift they are all dropped and
// made again on demand. The destructor calls this too, because the interfaces point back to the
// view.
void HistoryListView::forgetAccessibleItems() {
    for (const QAccessible::Id id : std::as_const(accessibleItems_)) QAccessible::deleteAccessibleInterface(id);
    accessibleItems_.clear();
}

void HistoryListView::setListModel(HistoryListModel* model) {
    // model_ is set before setModel because Qt resets the view from within that call, and the
    // override of reset reads model_.
    model_ = model;
    setModel(model);
    reset();
}

int HistoryListView::extent(int row) const {
    return HistoryDelegate::contentHeight(model_->item(row).kind) + kSpacing;
}

// The distance from the top of the content to the row, found as the total less the row's own
// running sum. With heights 30, 50, 50 from the top, ends_ is {50, 100, 130}, and row 1 starts at
// 130 - 100 = 30.
qint64 HistoryListView::top(int row) const {
    return ends_.back() - ends_[ends_.size() - 1 - std::size_t(row)];
}

int HistoryListView::contentHeight() const {
    // The last row is followed by the bottom padding in place of the spacing that its extent
    // includes.
    return ends_.empty() ? 0 : int(ends_.back() - kSpacing + kBottomPadding);
}

// Takes a content position, not a viewport one, and gives -1 outside the rows. With ends_ {50,
// 100, 130}, y = 29 is 101 from the bottom and falls in row 0, while y = 30 is 100 from the bottom
// and falls in row 1, so a boundary belongs to the lower row.
int HistoryListView::rowAtY(qint64 y) const {
    if (ends_.empty() || y < 0 || y >= ends_.back()) return -1;
    // The row whose extent holds y: counted from the bottom, the first whose end reaches up to it.
    const qint64 fromBottom = ends_.back() - y;
    const auto k = std::size_t(std::lower_bound(ends_.cbegin(), ends_.cend(), fromBottom) - ends_.cbegin());
    return int(ends_.size() - 1 - k);
}

int HistoryListView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect HistoryListView::visualRect(const QModelIndex& index) const {
    // ends_ can be shorter than the model for a moment, since rowsAboutToBeRemoved cuts it while
    // the model still has the rows; the size check keeps such an index from reading past it.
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
    // The rectangle is in viewport coordinates, so its edges are directly the amounts to add to
    // the bar; the bar clamps the result to its range.
    QRect r = visualRect(index);
    if (!r.isValid()) return;
    // A day's first row comes into view with its day's header.
    if (hint == EnsureVisible && r.top() < 0 && index.row() > 0 &&
        model_->item(index.row() - 1).kind == HistoryListModel::Kind::header)
        r.setTop(visualRect(model_->index(index.row() - 1)).top());
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(bar->value() + r.top()); break;
    case PositionAtBottom: bar->setValue(bar->value() + r.bottom() + 1 - height); break;
    case PositionAtCenter: bar->setValue(bar->value() + r.center().y() - height / 2); break;
    case EnsureVisible:
        // The smaller shift wins, so a row taller than the viewport shows its top. In a viewport
        // 400 high, a row from 380 to 429 needs min(380, 30) = 30.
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
    // The focus state is taken off here and given back to the current row alone, and only while
    // showsCurrent holds; otherwise a focused list could mark each row it paints.
    const QStyle::State state = option.state & ~QStyle::State_HasFocus;
    const QModelIndex current = showsCurrent() ? currentIndex() : QModelIndex();
    for (int row = std::max(0, rowAtY(qint64(area.top()) + verticalOffset())); row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row);
        option.rect = visualRect(index);
        if (option.rect.top() > area.bottom()) break;
        option.state = state | QStyle::State_Enabled;
        if (index == current) option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void HistoryListView::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setSingleStep(HistoryDelegate::contentHeight(HistoryListModel::Kind::row) + kSpacing);
    // Content shorter than the viewport gives a range of 0 to 0. Callers that change ends_ must
    // run this before setting the bar, or the old range would clamp the new value.
    bar->setRange(0, std::max(0, contentHeight() - page));
    QAbstractItemView::updateGeometries();
}

void HistoryListView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
}

// Measures the whole list again, from the bottom row up, so its cost grows with the list. Single
// changes are patched in by rowsInserted and rowsAboutToBeRemoved instead.
void HistoryListView::reset() {
    forgetAccessibleItems();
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

// The model already holds the new rows here while ends_ still has the old layout, so the top row
// must be looked up before ends_ changes. Sums below the new rows stay as they are, which makes an
// insertion at the top of the list an append.
void HistoryListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent.isValid() || !model_) return;
    forgetAccessibleItems();
    const int value = verticalOffset();
    const int topRow = rowAtY(value);
    // The new items are the k-th from the bottom for k in [low, low + count).
    const auto count = std::size_t(end - start + 1);
    const std::size_t low = std::size_t(model_->rowCount() - 1 - end);
    // With ends_ {50, 100, 130} and a row of 50 put in as row 1, low is 2, the new sum is 150 and
    // the entry above becomes 180: {50, 100, 150, 180}.
    qint64 sum = low > 0 ? ends_[low - 1] : 0;
    const qint64 below = sum;
    ends_.insert(ends_.begin() + qsizetype(low), count, 0);
    for (std::size_t i = 0; i < count; ++i) ends_[low + i] = sum += extent(end - int(i));
    const qint64 added = sum - below;
    for (std::size_t k = low + count; k < ends_.size(); ++k) ends_[k] += added;
    updateGeometries();
    // Rows put in above the top row, or in its place, move the bar by their height, so what the
    // user is looking at stays still.
    if (topRow >= 0 && start <= topRow) verticalScrollBar()->setValue(int(value + added));
    viewport()->update();
}

// Runs while the model still has the rows, and the base class goes first, while ends_ still
// matches them. The old offset and firstTop are taken before the cut, since updateGeometries may
// already pull the bar into a shorter range.
void HistoryListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (parent.isValid() || !model_) return;
    forgetAccessibleItems();
    const int value = verticalOffset();
    const int topRow = rowAtY(value);
    const qint64 firstTop = top(start);
    const std::size_t low = ends_.size() - 1 - std::size_t(end);
    const std::size_t high = ends_.size() - 1 - std::size_t(start);
    // With ends_ {50, 100, 130}, removing row 1 gives low = high = 1 and removed = 100 - 50 = 50,
    // leaving {50, 80}.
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

// The search includes the starting row and goes on by step, 1 or -1. A start outside the list
// gives -1, so callers may pass row - 1 or row + 1 unchecked.
int HistoryListView::eventRow(int row, int step) const {
    const int n = model_ ? model_->rowCount() : 0;
    for (; row >= 0 && row < n; row += step)
        if (model_->item(row).kind != HistoryListModel::Kind::header) return row;
    return -1;
}

int HistoryListView::firstShownRow() const {
    const int top = rowAtY(verticalOffset());
    return top < 0 ? -1 : eventRow(top, 1);
}

// Without a current row the action is ignored and the first event row from the top of the view is
// returned; requestMenu and focusInEvent rely on this. With no row to go to, the current index is
// returned, so the cursor stays put at either end.
QModelIndex HistoryListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    if (!model_ || model_->rowCount() == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        const int row = firstShownRow();
        return row < 0 ? QModelIndex() : model_->index(row);
    }
    const int row = current.row();
    const int last = model_->rowCount() - 1;
    const qint64 page = std::max(1, viewport()->height());
    int target = -1;
    switch (action) {
    case MoveUp:
    case MovePrevious: target = eventRow(row - 1, -1); break;
    case MoveDown:
    case MoveNext: target = eventRow(row + 1, 1); break;
    case MoveHome: target = eventRow(0, 1); break;
    case MoveEnd: target = eventRow(last, -1); break;
    case MovePageDown: {
        // The row a page further down (short of a header there), at least the next one.
        const int at = rowAtY(top(row) + page);
        target = eventRow(at < 0 ? last : at, -1);
        if (target <= row) target = eventRow(row + 1, 1);
        break;
    }
    case MovePageUp: {
        const int at = rowAtY(std::max<qint64>(0, top(row) - page));
        target = eventRow(std::max(at, 0), 1);
        // The search down from a header can come back to the current row or pass it; the event row
        // just above is taken then, so that paging up still moves.
        if (target < 0 || target >= row) target = eventRow(row - 1, -1);
        break;
    }
    case MoveLeft:
    case MoveRight: break;
    }
    return target < 0 ? current : model_->index(target);
}

bool HistoryListView::showsCurrent() const { return byKeyboard_ && hasFocus(); }

void HistoryListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys from the numeric keypad carry their own modifier, which would otherwise fail the check
    // for no modifiers below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        event->accept();
        requestMenu();
        return;
    }
    CursorAction action;
    switch (key) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    default: event->ignore(); return;
    }
    if (mods != Qt::NoModifier) {
        event->ignore();
        return;
    }
    event->accept();
    byKeyboard_ = true;
    const QModelIndex target = moveCursor(action, mods);
    if (target.isValid() && target != currentIndex()) selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    // Scrolls even when the target is the current row already, so a key press brings a row that
    // was scrolled away back into view.
    if (currentIndex().isValid()) scrollTo(currentIndex());
    viewport()->update();
}

void HistoryListView::requestMenu() {
    // The Menu key reaches a window both as a key and as a context-menu request: one menu.
    if (QApplication::activePopupWidget()) return;
    if (!currentIndex().isValid())
        if (const QModelIndex first = moveCursor(MoveNext, Qt::NoModifier); first.isValid())
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    byKeyboard_ = true;
    scrollTo(current);
    viewport()->update();
    emit rowMenuRequested(current);
}

bool HistoryListView::event(QEvent* event) {
    // The keyboard's context-menu request (the Menu key, as the platform passes it on) opens the
    // current row's menu; a right click comes through the viewport instead.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        requestMenu();
        return true;
    }
    return QAbstractItemView::event(event);
}

void HistoryListView::mousePressEvent(QMouseEvent* event) {
    // Takes the focus mark off the current row; the update below is needed because pressing the
    // row that is already current changes no index.
    byKeyboard_ = false;
    QAbstractItemView::mousePressEvent(event);
    viewport()->update();
}

void HistoryListView::focusInEvent(QFocusEvent* event) {
    // An empty answer means the reason does not settle it, and byKeyboard_ keeps its value.
    if (const std::optional<bool> keyboard = FocusRing::byKeyboard(event->reason())) byKeyboard_ = *keyboard;
    // Read before the base class runs, since Qt's handler may itself make a row current. That
    // change is announced through currentChanged; a row that was current already causes no change
    // and must be announced here.
    const bool hadCurrent = currentIndex().isValid();
    QAbstractItemView::focusInEvent(event);
    if (hadCurrent) {
        announce(currentIndex());
        return;
    }
    // The keyboard arrives at the first row in view (a new current row is announced as it is made).
    if (!currentIndex().isValid() && event->reason() != Qt::MouseFocusReason)
        if (const QModelIndex first = moveCursor(MoveNext, Qt::NoModifier); first.isValid())
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void HistoryListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    announce(current);
}

void HistoryListView::announce(const QModelIndex& index) {
    // Without focus nothing is announced, so a current row that changes in the background does not
    // draw a screen reader to the list.
    if (!index.isValid() || !hasFocus() || !QAccessible::isActive()) return;
    // The list's accessible children are its items in row order.
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(index.row());
    QAccessible::updateAccessibility(&focus);
}

} // namespace kv

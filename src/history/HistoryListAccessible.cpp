/*
 * Presents the day list to assistive technology as a list with one child per model row. The
 * factory that install registers makes the list's interface, which gets its children from the
 * view's accessibleItem. A child holds only a guarded pointer to the view and a row number, and
 * reads its name, role, state and rectangle afresh at each call, so it stands for a place in the
 * list and not for a particular event.
 */
#include "history/HistoryListAccessible.h"

#include "history/HistoryListView.h"

#include <QWidget>
#include <QWindow>

namespace kv {
namespace {

QAccessibleInterface* listFactory(const QString&, QObject* object) {
    if (auto* list = qobject_cast<HistoryListView*>(object)) return new HistoryListAccessible(list);
    // Null lets Qt go on to its other factories for objects of other classes.
    return nullptr;
}

} // namespace

void HistoryListAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    (void)installed;
}

HistoryListAccessible::HistoryListAccessible(HistoryListView* list) : QAccessibleWidget(list, QAccessible::List) {}

HistoryListView* HistoryListAccessible::list() const { return static_cast<HistoryListView*>(widget()); }

int HistoryListAccessible::childCount() const {
    return list()->model() ? list()->model()->rowCount() : 0;
}

QAccessibleInterface* HistoryListAccessible::child(int index) const { return list()->accessibleItem(index); }

int HistoryListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const HistoryItemAccessible*>(child);
    // A null child, another kind of interface and an item of a different list all end as -1.
    return item && item->list() == list() ? item->row() : -1;
}

QAccessibleInterface* HistoryListAccessible::childAt(int x, int y) const {
    const QPoint inView = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(inView);
    // A point outside the viewport gives no child, even where indexAt finds a row for it.
    return index.isValid() && list()->viewport()->rect().contains(inView) ? child(index.row()) : nullptr;
}

QAccessibleInterface* HistoryListAccessible::focusChild() const {
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

HistoryItemAccessible::HistoryItemAccessible(HistoryListView* list, int row) : list_(list), row_(row) {}

// The view may be destroyed, or the list may shrink, while a client still holds this item. The
// methods that read the model therefore check this first.
bool HistoryItemAccessible::isValid() const {
    return list_ && list_->model() && row_ >= 0 && row_ < list_->model()->rowCount();
}

QWindow* HistoryItemAccessible::window() const {
    return list_ ? list_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* HistoryItemAccessible::parent() const {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

bool HistoryItemAccessible::isHeader() const {
    return isValid() && list_->model()->index(row_, 0).data(HistoryListModel::KindRole).toInt() == int(HistoryListModel::Kind::header);
}

QString HistoryItemAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    const QModelIndex index = list_->model()->index(row_, 0);
    switch (t) {
    case QAccessible::Name: return index.data(Qt::AccessibleTextRole).toString();
    // The model describes a header with the word "heading", which role() already conveys, so it is
    // left out here.
    case QAccessible::Description: return isHeader() ? QString() : index.data(Qt::AccessibleDescriptionRole).toString();
    default: return {};
    }
}

QRect HistoryItemAccessible::rect() const {
    if (!isValid()) return {};
    const QRect r = list_->visualRect(list_->model()->index(row_, 0));
    // visualRect answers in viewport coordinates, while accessibility clients expect screen
    // coordinates.
    return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role HistoryItemAccessible::role() const { return isHeader() ? QAccessible::Heading : QAccessible::ListItem; }

QAccessible::State HistoryItemAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const QModelIndex index = list_->model()->index(row_, 0);
    const QRect r = list_->visualRect(index);
    if (!r.intersects(list_->viewport()->rect())) s.offscreen = true;
    // Headers can be off screen but are not offered as focusable or active.
    if (isHeader()) return s;
    s.focusable = true;
    // The current row stays active while the keyboard focus is elsewhere; focused needs both.
    if (list_->currentIndex() == index) {
        s.active = true;
        s.focused = list_->hasFocus();
    }
    return s;
}

} // namespace kv

#include "history/HistoryListModel.h"

#include "history/HistoryRow.h"

namespace kv {

HistoryListModel::HistoryListModel(const Fmt::Context& ctx, QObject* parent) : QAbstractListModel(parent), ctx_(ctx) {}

void HistoryListModel::reset(QList<DayGroup> groups) {
    beginResetModel();
    groups_ = std::move(groups);
    items_.clear();
    qsizetype count = groups_.size();
    for (const DayGroup& g : groups_) count += g.events.size();
    items_.reserve(std::size_t(count));
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        items_.push_back(Item{Kind::header, g, nullptr, {}});
        for (const WatchEvent* e : groups_[g].events)
            items_.push_back(Item{e->captureFile ? Kind::captureRow : Kind::row, g, e, e->id});
    }
    endResetModel();
}

void HistoryListModel::clear() {
    if (items_.empty() && groups_.isEmpty()) return;
    beginResetModel();
    groups_.clear();
    items_.clear();
    items_.shrink_to_fit();
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QString HistoryListModel::countText(qsizetype n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" event") : QStringLiteral(" events"));
}

QString HistoryListModel::headerDay(int row) const { return Fmt::day(groups_[item(row).group].day, ctx_); }

QString HistoryListModel::headerCount(int row) const { return countText(groups_[item(row).group].events.size()); }

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& it = item(index.row());
    switch (role) {
    case KindRole: return int(it.kind);
    case Qt::DisplayRole:
        return it.kind == Kind::header ? headerDay(index.row()) : HistoryRow::shown(HistoryQuery::displayName(*it.event));
    case Qt::AccessibleTextRole:
        if (it.kind == Kind::header) return headerDay(index.row()) + QStringLiteral(", ") + headerCount(index.row());
        return HistoryRow::shown(HistoryQuery::displayName(*it.event));
    case Qt::AccessibleDescriptionRole:
        // Day headers read as headings.
        if (it.kind == Kind::header) return QStringLiteral("heading");
        return {};
    default: return {};
    }
}

HistoryListModel::Key HistoryListModel::key(int row) const {
    const Item& it = item(row);
    if (it.kind == Kind::header) return Key{true, groups_[it.group].day, {}};
    return Key{false, {}, it.id};
}

int HistoryListModel::rowOf(const Key& key) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (key.header ? (it.kind == Kind::header && groups_[it.group].day == key.day)
                       : (it.kind != Kind::header && it.id == key.id))
            return int(i);
    }
    return -1;
}

} // namespace kv

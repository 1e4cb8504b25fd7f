#pragma once
// The History window's day list as a flat list: for each day a header item, then one item per event
// of that day. The model keeps its own copy of the store's events, so the items' references stay
// valid whatever the store does until the next reset.
#include "core/Fmt.h"
#include "history/HistoryQuery.h"

#include <QAbstractListModel>

#include <vector>

namespace kv {

class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { header, row, captureRow };
    enum Role { KindRole = Qt::UserRole + 1 };

    struct Item {
        Kind kind = Kind::header;
        qsizetype group = 0;                // the day the item belongs to
        const WatchEvent* event = nullptr;  // rows only
    };

    // What identifies an item across rebuilds: a day's header by its day, a row by its event's id.
    struct Key {
        bool header = true;
        Date day;
        QUuid id;

        bool operator==(const Key&) const = default;
    };

    explicit HistoryListModel(const Fmt::Context& ctx, QObject* parent = nullptr);

    // Replaces the list: `groups` must point into `events`, which the model keeps.
    void reset(QList<WatchEvent> events, QList<DayGroup> groups);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Item& item(int row) const { return items_[std::size_t(row)]; }
    const DayGroup& group(qsizetype g) const { return groups_[g]; }
    const QList<DayGroup>& groups() const { return groups_; }

    // A header's two texts: the day and "n event(s)".
    QString headerDay(int row) const;
    QString headerCount(int row) const;
    static QString countText(qsizetype n);

    Key key(int row) const;
    // The row of the item with `key`, or -1.
    int rowOf(const Key& key) const;

private:
    Fmt::Context ctx_;
    QList<WatchEvent> events_;
    QList<DayGroup> groups_;
    std::vector<Item> items_;
};

} // namespace kv

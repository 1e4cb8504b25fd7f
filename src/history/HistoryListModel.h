#pragma once
// The History window's day list as a flat list: for each day a header item, then one item per event
// of that day. The items point into the store's own list, never into a copy of it (a copy held here
// would make the store's next change copy its whole history): the owner resets or clears the model
// whenever the store's events change, before anything reads an item again.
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
        QUuid id;                           // the event's, kept so that keys never read `event`
    };

    // What identifies an item across rebuilds: a day's header by its day, a row by its event's id.
    struct Key {
        bool header = true;
        Date day;
        QUuid id;

        bool operator==(const Key&) const = default;
    };

    explicit HistoryListModel(const Fmt::Context& ctx, QObject* parent = nullptr);

    // Replaces the list: `groups` point into the store's events, which must stay unchanged until the
    // next reset or clear.
    void reset(QList<DayGroup> groups);
    // Empties the list (when the events it points into are about to change or have changed).
    void clear();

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

    // Reads no event, so it answers also after the store changed under the model.
    Key key(int row) const;
    // The row of the item with `key`, or -1.
    int rowOf(const Key& key) const;

private:
    Fmt::Context ctx_;
    QList<DayGroup> groups_;
    std::vector<Item> items_;
};

} // namespace kv

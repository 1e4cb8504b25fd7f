#pragma once
// The History window's day list as a flat list: for each day a header item, then one item per event
// of that day. The model reads the events from the store's own list, never from a copy of it (a copy
// held here would make the store's next change copy its whole history), and follows the store's
// changes one by one: a new entry is a row put in, an ended one a row changed, a removed one a row
// taken out, at a cost that does not grow with the history.
//
// An item names its event by its age: its place counted from the oldest end of the store's list. New
// entries go to the front, so the ages of all the entries below them stay as they were; a change only
// touches the items above it. The items are kept bottom row first for the same reason.
#include "core/Fmt.h"
#include "history/HistoryQuery.h"
#include "history/HistoryRow.h"

#include <QAbstractListModel>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

struct EventsEdit;

class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind : std::uint8_t { header, row, captureRow };
    enum Role { KindRole = Qt::UserRole + 1 };

    struct Item {
        // Rows: the event's age. Headers: that of the newest event of their day, so that ages never
        // fall from the bottom of the list to its top.
        qsizetype age = 0;
        // Rows: how long the event lasted (HistoryQuery::measured) in microseconds, 0 when unknown.
        std::int64_t measured = 0;
        // The day the item belongs to, counted from the oldest day listed.
        std::int32_t group = 0;
        Kind kind = Kind::header;
    };

    struct Day {
        Date day;
        qsizetype count = 0;
    };

    // What identifies an item across rebuilds: a day's header by its day, a row by its event's id.
    struct Key {
        bool header = true;
        Date day;
        QUuid id;

        bool operator==(const Key&) const = default;
    };

    // A list made apart from the model, a step at a time, then shown at once (show): the events of
    // `found`, which point into `events`, cut into days as HistoryQuery::groups cuts them. A step is
    // one event looked at or one item placed. `events` must stay alive and unchanged until the list
    // is shown or let go.
    class Making {
    public:
        Making(const QList<WatchEvent>& events, EventRefs found, const QTimeZone& zone);
        // Takes up to `count` more steps; true once the list is made.
        bool advance(qsizetype count);
        bool done() const { return sorted_ && items_.size() == room_ && next_ == 2 * found_.size(); }

    private:
        friend class HistoryListModel;
        // What placing an event's item needs, read when the event is looked at, so that placing
        // reads no event again.
        struct Seen {
            std::int64_t measured = 0;
            std::int32_t day = 0; // numbered in the order the days were met
            Kind kind = Kind::row;
        };
        // Once every event is looked at: the days in order, and where each one's items go.
        void sortDays();

        const QList<WatchEvent>* events_;
        EventRefs found_;
        DayCutter cutter_;
        std::vector<Seen> seen_;
        std::vector<qsizetype> met_; // the events of each day, numbered as met
        // Steps taken: the events looked at, newest first, then (after as many steps as there are
        // items, making room for them) their items placed, oldest first.
        qsizetype next_ = 0;
        bool sorted_ = false;
        std::size_t room_ = 0; // the items of the list, headers too
        std::vector<std::int32_t> group_; // a day's number as met → its group
        std::vector<std::size_t> free_;   // per group, where its next item goes
        std::vector<qsizetype> left_;     // per group, the rows still to place
        std::vector<Item> items_;         // bottom row first
        std::vector<Day> days_;           // oldest day first
        __int128 measured_ = 0;
    };

    explicit HistoryListModel(const Fmt::Context& ctx, QObject* parent = nullptr);

    // Lists the events of `events` that pass `filter` and contain `query`, in days as
    // HistoryQuery::groups cuts them. The model reads `events` from then on, until the next rebuild or
    // clear: the list must outlive it, and every change to it must be followed (below).
    void rebuild(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query);
    // The same with the events that pass already found (HistoryQuery::filtered or HistorySearch).
    void rebuild(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query, const EventRefs& found);
    // The same with a list made apart, which it takes.
    void show(const HistoryFilter& filter, const QString& query, Making&& made);
    // Follows one change of the list given to rebuild with row signals. False when it cannot (a
    // reset, a change touching a great part of the list, days out of order): then the list is as it
    // was and the caller rebuilds.
    bool follow(const EventsEdit& edit);
    // Empties the list and gives its memory back.
    void clear();

    // What the rows' spoken details read besides their event (the muted apps, the date formats); a
    // row's accessible name is its display name, its description HistoryRow::spokenDetails.
    void setRowContext(HistoryRow::Context ctx) { rowCtx_ = std::move(ctx); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Item& item(int row) const { return items_[items_.size() - 1 - std::size_t(row)]; }
    // The event of a row (never of a header).
    const WatchEvent& event(int row) const;

    // A header's two texts: the day and "n event(s)".
    QString headerDay(int row) const;
    QString headerCount(int row) const;
    static QString countText(qsizetype n);

    // The figures above the list for the chip and search listed, as HistoryQuery::stats gives them
    // over the same events.
    HistoryStats stats() const;

    Key key(int row) const;
    // The row of the item with `key`, or -1.
    int rowOf(const Key& key) const;

private:
    int rowAt(std::size_t k) const { return int(items_.size() - 1 - k); }
    // The first item whose age is at least `age`.
    std::size_t lowerBound(qsizetype age) const;
    bool followInsert(qsizetype index);
    bool followChange(qsizetype index);
    bool followRemoval(const QList<qsizetype>& indices);
    void headerChanged(std::size_t from);
    const WatchEvent& eventOf(const Item& it) const { return (*events_)[events_->size() - 1 - it.age]; }
    // Today's uses among the rows, counted again when not counted yet or when the day has turned.
    void countToday() const;

    Fmt::Context ctx_;
    HistoryRow::Context rowCtx_;
    const QList<WatchEvent>* events_ = nullptr;
    HistoryFilter filter_;
    QString needle_;
    std::vector<Item> items_; // bottom row first
    std::vector<Day> days_;   // oldest day first
    qsizetype listed_ = 0;    // rows
    __int128 measured_ = 0;   // the sum of the rows' `measured`
    // Today's uses among the rows: counted in one pass over today's rows when the figures are first
    // asked for (and again when the day has turned), then kept up to date by the changes followed.
    mutable std::optional<TodayUses> today_;
};

} // namespace kv

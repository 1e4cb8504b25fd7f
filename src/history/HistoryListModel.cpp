#include "history/HistoryListModel.h"

#include "core/EventStore.h"
#include "history/HistoryRow.h"

#include <algorithm>
#include <limits>

namespace kv {

namespace {

// A change that would touch more items than this is followed by a rebuild instead: one pass over the
// list beats many small moves of most of it.
constexpr std::size_t kMostFollowed = 4096;

std::int64_t measuredMicros(const WatchEvent& e) {
    const auto d = HistoryQuery::measured(e);
    return d ? d->count() : 0;
}

HistoryListModel::Kind rowKind(const WatchEvent& e) {
    return e.captureFile ? HistoryListModel::Kind::captureRow : HistoryListModel::Kind::row;
}

} // namespace

HistoryListModel::HistoryListModel(const Fmt::Context& ctx, QObject* parent) : QAbstractListModel(parent), ctx_(ctx) {}

void HistoryListModel::rebuild(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query) {
    rebuild(events, filter, query, HistoryQuery::filtered(events, filter, query));
}

void HistoryListModel::rebuild(const QList<WatchEvent>& events, const HistoryFilter& filter, const QString& query,
                               const EventRefs& refs) {
    show(filter, query, Making(events, refs, ctx_.zone));
}

void HistoryListModel::show(const HistoryFilter& filter, const QString& query, Making&& made) {
    made.advance(std::numeric_limits<qsizetype>::max());
    beginResetModel();
    events_ = made.events_;
    filter_ = filter;
    needle_ = HistoryQuery::normalisedQuery(query);
    items_.swap(made.items_);
    days_.swap(made.days_);
    listed_ = made.found_.size();
    measured_ = made.measured_;
    today_.reset();
    endResetModel();
}

// -- Making a list apart ------------------------------------------------------------------------

HistoryListModel::Making::Making(const QList<WatchEvent>& events, EventRefs found, const QTimeZone& zone)
    : events_(&events), found_(std::move(found)), cutter_(zone) {
    // A long list's memory is first touched a step at a time, as it is filled.
    seen_.reserve(std::size_t(found_.size()));
}

bool HistoryListModel::Making::advance(qsizetype count) {
    const qsizetype n = found_.size();
    for (; count > 0 && next_ < n; --count, ++next_) {
        // The events lie apart in memory: the next few are fetched while this one is looked at.
        if (next_ + 8 < n) __builtin_prefetch(found_[next_ + 8]);
        const WatchEvent& e = *found_[next_];
        const auto day = std::int32_t(cutter_.dayOf(e.start));
        if (std::size_t(day) == met_.size()) met_.push_back(0);
        ++met_[std::size_t(day)];
        seen_.push_back(Seen{measuredMicros(e), day, rowKind(e)});
    }
    if (next_ == n && !sorted_) sortDays();
    if (const std::size_t more = std::min(room_ - items_.size(), std::size_t(std::max<qsizetype>(count, 0)))) {
        items_.resize(items_.size() + more);
        count -= qsizetype(more);
    }
    if (items_.size() < room_) return false;
    // Oldest first, so that within each day the newest event is placed last, under its header.
    const WatchEvent* const first = events_->constData();
    const qsizetype total = events_->size();
    for (; count > 0 && next_ < 2 * n; --count, ++next_) {
        const qsizetype i = 2 * n - 1 - next_;
        const Seen& seen = seen_[std::size_t(i)];
        const std::int32_t g = group_[std::size_t(seen.day)];
        const qsizetype age = total - 1 - (found_[i] - first);
        std::size_t& at = free_[std::size_t(g)];
        items_[at++] = Item{age, seen.measured, g, seen.kind};
        measured_ += seen.measured;
        if (--left_[std::size_t(g)] == 0) items_[at] = Item{age, 0, g, Kind::header};
    }
    return done();
}

void HistoryListModel::Making::sortDays() {
    const QList<Date>& met = cutter_.days();
    std::vector<std::int32_t> order(std::size_t(met.size()));
    for (std::size_t d = 0; d < order.size(); ++d) order[d] = std::int32_t(d);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return met[a] < met[b]; });
    group_.resize(order.size());
    std::size_t at = 0;
    for (std::size_t g = 0; g < order.size(); ++g) {
        const auto d = std::size_t(order[g]);
        group_[d] = std::int32_t(g);
        days_.push_back(Day{met[qsizetype(d)], met_[d]});
        left_.push_back(met_[d]);
        free_.push_back(at);
        at += std::size_t(met_[d]) + 1; // its rows, then its header
    }
    room_ = at;
    items_.reserve(room_);
    sorted_ = true;
}

void HistoryListModel::clear() {
    beginResetModel();
    events_ = nullptr;
    std::vector<Item>().swap(items_);
    std::vector<Day>().swap(days_);
    listed_ = 0;
    measured_ = 0;
    today_.reset();
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

const WatchEvent& HistoryListModel::event(int row) const { return eventOf(item(row)); }

QString HistoryListModel::countText(qsizetype n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" event") : QStringLiteral(" events"));
}

QString HistoryListModel::headerDay(int row) const { return Fmt::day(days_[std::size_t(item(row).group)].day, ctx_); }

QString HistoryListModel::headerCount(int row) const { return countText(days_[std::size_t(item(row).group)].count); }

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& it = item(index.row());
    switch (role) {
    case KindRole: return int(it.kind);
    case Qt::DisplayRole:
        return it.kind == Kind::header ? headerDay(index.row()) : HistoryRow::shown(HistoryQuery::displayName(event(index.row())));
    case Qt::AccessibleTextRole:
        if (it.kind == Kind::header) return headerDay(index.row()) + QStringLiteral(", ") + headerCount(index.row());
        return HistoryRow::shown(HistoryQuery::displayName(event(index.row())));
    case Qt::AccessibleDescriptionRole:
        // Day headers read as headings.
        if (it.kind == Kind::header) return QStringLiteral("heading");
        return HistoryRow::spokenDetails(event(index.row()), rowCtx_);
    default: return {};
    }
}

HistoryStats HistoryListModel::stats() const {
    const WatchEvent* newest = nullptr;
    for (auto it = items_.crbegin(); it != items_.crend() && !newest; ++it)
        if (it->kind != Kind::header) newest = &eventOf(*it);
    // Only the chip of every event counts today's uses.
    if (filter_.kind() == HistoryFilter::Kind::all) countToday();
    const auto total = std::int64_t(std::min<__int128>(measured_, std::numeric_limits<std::int64_t>::max()));
    return HistoryQuery::stats(filter_, listed_, total, newest, today_ ? *today_ : TodayUses{}, ctx_);
}

void HistoryListModel::countToday() const {
    TodayUses fresh = HistoryQuery::noUsesToday(ctx_);
    if (today_ && today_->from == fresh.from) return;
    // The list runs newest start first: today's rows are at its top.
    for (auto it = items_.crbegin(); it != items_.crend(); ++it) {
        if (it->kind == Kind::header) continue;
        const WatchEvent& e = eventOf(*it);
        if (e.start < fresh.from) break;
        if (fresh.counts(e)) fresh.add(*e.sensor, 1, it->measured);
    }
    today_ = fresh;
}

HistoryListModel::Key HistoryListModel::key(int row) const {
    const Item& it = item(row);
    if (it.kind == Kind::header) return Key{true, days_[std::size_t(it.group)].day, {}};
    return Key{false, {}, event(row).id};
}

int HistoryListModel::rowOf(const Key& key) const {
    for (int row = 0; row < rowCount(); ++row) {
        const Item& it = item(row);
        if (key.header ? (it.kind == Kind::header && days_[std::size_t(it.group)].day == key.day)
                       : (it.kind != Kind::header && event(row).id == key.id))
            return row;
    }
    return -1;
}

// -- Following the store ------------------------------------------------------------------------

std::size_t HistoryListModel::lowerBound(qsizetype age) const {
    return std::size_t(std::lower_bound(items_.cbegin(), items_.cend(), age,
                                        [](const Item& it, qsizetype a) { return it.age < a; }) -
                       items_.cbegin());
}

bool HistoryListModel::follow(const EventsEdit& edit) {
    if (!events_) return false;
    switch (edit.kind) {
    case EventsEdit::Kind::inserted: return followInsert(edit.index);
    case EventsEdit::Kind::changed: return followChange(edit.index);
    case EventsEdit::Kind::removed: return followRemoval(edit.indices);
    case EventsEdit::Kind::reset: return false;
    }
    return false;
}

bool HistoryListModel::followInsert(qsizetype index) {
    const qsizetype age = events_->size() - 1 - index;
    const std::size_t at = lowerBound(age); // the items of newer entries, whose ages grow by one
    if (items_.size() - at > kMostFollowed) return false;
    const WatchEvent& e = (*events_)[index];
    const bool passes = HistoryQuery::passes(e, filter_, needle_);
    std::optional<std::size_t> older, newer; // the nearest rows below and above the new one
    for (std::size_t k = at; k-- > 0;)
        if (items_[k].kind != Kind::header) {
            older = k;
            break;
        }
    if (at < items_.size()) newer = at; // never a header: a header's age is that of a row below it
    const Date day = passes ? HistoryQuery::dayOf(e.start, ctx_) : Date{};
    const auto dayOfItem = [&](std::size_t k) { return days_[std::size_t(items_[k].group)].day; };
    std::optional<std::int32_t> group;
    std::size_t pos = at;
    if (passes) {
        if (older && dayOfItem(*older) == day) {
            group = items_[*older].group;
            pos = *older + 1;
        } else if (newer && dayOfItem(*newer) == day) {
            group = items_[*newer].group;
        } else if ((older && !(dayOfItem(*older) < day)) || (newer && !(day < dayOfItem(*newer)))) {
            // The day would fall out of order (a clock change around midnight can do that).
            return false;
        }
    }

    for (std::size_t k = at; k < items_.size(); ++k) ++items_[k].age;
    if (!passes) return true;

    const std::int64_t m = measuredMicros(e);
    if (today_ && today_->counts(e)) today_->add(*e.sensor, 1, m);
    if (group) {
        beginInsertRows({}, rowAt(pos) + 1, rowAt(pos) + 1);
        items_.insert(items_.begin() + qsizetype(pos), Item{age, m, *group, rowKind(e)});
        ++days_[std::size_t(*group)].count;
        ++listed_;
        measured_ += m;
        // The newest of its day: its header now carries its age.
        if (pos + 1 < items_.size() && items_[pos + 1].kind == Kind::header) items_[pos + 1].age = age;
        endInsertRows();
        headerChanged(pos);
        return true;
    }
    // A day of its own, between the days of its neighbours.
    // The rows already listed read right while the views hear of the insertion: the day and the new
    // numbering come first.
    const auto g = std::int32_t(older ? items_[*older].group + 1 : 0);
    days_.insert(days_.begin() + g, Day{day, 1});
    for (std::size_t k = pos; k < items_.size(); ++k) ++items_[k].group;
    beginInsertRows({}, rowAt(pos) + 1, rowAt(pos) + 2);
    items_.insert(items_.begin() + qsizetype(pos), {Item{age, m, g, rowKind(e)}, Item{age, 0, g, Kind::header}});
    ++listed_;
    measured_ += m;
    endInsertRows();
    return true;
}

bool HistoryListModel::followChange(qsizetype index) {
    const qsizetype age = events_->size() - 1 - index;
    const std::size_t k = lowerBound(age);
    const bool listed = k < items_.size() && items_[k].age == age && items_[k].kind != Kind::header;
    const WatchEvent& e = (*events_)[index];
    if (listed != HistoryQuery::passes(e, filter_, needle_) || (listed && items_[k].kind != rowKind(e))) return false;
    if (!listed) return true;
    const std::int64_t m = measuredMicros(e);
    if (today_ && today_->counts(e)) today_->add(*e.sensor, 0, m - items_[k].measured);
    measured_ += m - items_[k].measured;
    items_[k].measured = m;
    const QModelIndex changed = this->index(rowAt(k));
    emit dataChanged(changed, changed);
    return true;
}

bool HistoryListModel::followRemoval(const QList<qsizetype>& indices) {
    if (indices.isEmpty()) return true;
    // Ages before the change, oldest first.
    const qsizetype before = events_->size() + indices.size();
    std::vector<qsizetype> gone;
    gone.reserve(std::size_t(indices.size()));
    for (auto i = indices.crbegin(); i != indices.crend(); ++i) gone.push_back(before - 1 - *i);
    const std::size_t from = lowerBound(gone.front());
    if (items_.size() - from > kMostFollowed) return false;

    // The oldest day a change can reach: that of the oldest item it touches.
    const std::int32_t lowest = from < items_.size() ? items_[from].group : std::int32_t(days_.size());
    // Which items go, and the new ages of those that stay: lower by the number of entries gone below.
    std::vector<bool> goes(items_.size() - from, false);
    std::vector<qsizetype> emptied;
    auto next = gone.cbegin();
    for (std::size_t k = from; k < items_.size(); ++k) {
        Item& it = items_[k];
        if (it.kind == Kind::header) {
            goes[k - from] = days_[std::size_t(it.group)].count == 0;
            continue;
        }
        while (next != gone.cend() && *next < it.age) ++next;
        if (next != gone.cend() && *next == it.age) {
            goes[k - from] = true;
            // Gone from today: today's uses are counted again when next asked for.
            if (today_ && days_[std::size_t(it.group)].day == today_->from) today_.reset();
            --days_[std::size_t(it.group)].count;
            --listed_;
            measured_ -= it.measured;
        } else {
            it.age -= next - gone.cbegin();
        }
    }
    // Out they go, in runs, from the top of the list down, so that the places below stay right.
    std::size_t k = items_.size();
    while (k > from) {
        if (!goes[k - 1 - from]) {
            --k;
            continue;
        }
        std::size_t first = k - 1;
        while (first > from && goes[first - 1 - from]) --first;
        beginRemoveRows({}, rowAt(k - 1), rowAt(first));
        items_.erase(items_.begin() + qsizetype(first), items_.begin() + qsizetype(k));
        endRemoveRows();
        k = first;
    }
    // Days left empty go; the others count anew, and their headers carry the age of their newest row.
    std::vector<std::int32_t> renumbered(days_.size() - std::size_t(lowest));
    std::int32_t kept = lowest;
    for (std::size_t g = std::size_t(lowest); g < days_.size(); ++g) {
        renumbered[g - std::size_t(lowest)] = kept;
        if (days_[g].count > 0) days_[std::size_t(kept++)] = days_[g];
    }
    days_.resize(std::size_t(kept));
    for (std::size_t j = from; j < items_.size(); ++j) {
        Item& it = items_[j];
        if (it.group >= lowest) it.group = renumbered[std::size_t(it.group - lowest)];
        if (it.kind == Kind::header) {
            it.age = items_[j - 1].age;
            const QModelIndex header = index(rowAt(j));
            emit dataChanged(header, header);
        }
    }
    return true;
}

void HistoryListModel::headerChanged(std::size_t from) {
    for (std::size_t k = from; k < items_.size(); ++k)
        if (items_[k].kind == Kind::header) {
            const QModelIndex header = index(rowAt(k));
            emit dataChanged(header, header);
            return;
        }
}

} // namespace kv

#pragma once
// The search text's test over a whole history. A loaded history shares each repeated text (an app's
// name, its bundle identifier, a detail) between all the entries that hold it (records/TextPool.h), so
// a search looks at each shared text once and remembers the answer by the text's address: the next
// entry that holds it costs a lookup, not a walk through its characters, which a long history keeps
// scattered over memory. The answers are exactly those of looking at every text.
#include "history/HistoryFilter.h"
#include "records/WatchEvent.h"

#include <QString>

#include <array>
#include <memory>

namespace kv {

// Whether `text`, lower-cased without regard to locale (as QString::toLower does it), contains
// `needle`, which is already lower-cased.
bool containsLowered(QStringView text, QStringView needle);

// The name a row shows: the app name, else the title, else the bundle identifier, else "Unknown".
const QString& shownName(const WatchEvent& e);

// Whether the event's shown name, bundle identifier or detail contains `needle` (normalised, not
// empty), looking at each text afresh.
bool holdsSearchText(const WatchEvent& e, const QString& needle);

class SearchMatcher {
public:
    // For `needle` as HistoryQuery::normalisedQuery gives it; an empty one restricts nothing. The
    // events it is asked about must hold their texts unchanged while it is used: an address it has
    // answered for must keep meaning the same text.
    explicit SearchMatcher(QString needle = {});

    const QString& needle() const { return needle_; }
    bool passes(const WatchEvent& e, const HistoryFilter& filter);

private:
    bool contains(const QString& text);

    // A small table by address: a text whose slot another took is simply looked at again.
    struct Slot {
        const QString* text = nullptr;
        bool found = false;
    };
    static constexpr int kSlotBits = 12;
    QString needle_;
    std::unique_ptr<std::array<Slot, std::size_t(1) << kSlotBits>> slots_;
};

} // namespace kv

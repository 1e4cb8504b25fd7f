// The activity model's pill timing: which live sessions the floating pill lists, and the one timer
// that wakes the model at the next pill deadline.
#include "core/AppModel.h"

#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/PillDuration.h"

namespace kv {

// The deadline is worked out anew on each call, so a change of trust or of a duration setting also
// applies to sessions already live. A session with `pillStart` at 100 s and the standard length
// ends at 104.5 s; with `hidden` the deadline is the start itself, so the pill never shows it.
Uptime AppModel::pillDeadline(const ActiveUse& use) const {
    const bool muted = store_.trusted().contains(use.key.bundleID);
    const PillDuration length = muted ? settings_.mutedPillDuration() : settings_.unmutedPillDuration();
    return use.pillStart + kv::seconds(pillSeconds(length));
}

QList<AppModel::ActiveUse> AppModel::visiblePillUses() const {
    const Uptime now = clock_.uptime();
    QList<ActiveUse> visible;
    for (const ActiveUse& use : active_) {
        // A deadline equal to now already counts as past, matching the `<=` in
        // `schedulePillExpiry`.
        if (!hiddenPillSessions_.contains(use.eventID) && pillDeadline(use) > now) visible.append(use);
    }
    return visible;
}

void AppModel::schedulePillExpiry() {
    // Cancelling first keeps a single timer pending, however often this is called.
    pillExpiry_.cancel();
    const Uptime now = clock_.uptime();
    QSet<QUuid> hidden = hiddenPillSessions_;
    std::optional<Uptime> next;
    for (const ActiveUse& use : std::as_const(active_)) {
        if (hidden.contains(use.eventID)) continue;
        const Uptime deadline = pillDeadline(use);
        // An expired session joins the hidden set, so choosing a longer duration later does not
        // bring its pill back.
        if (deadline <= now) hidden.insert(use.eventID);
        else if (!next || deadline < *next) next = deadline;
    }
    if (hidden != hiddenPillSessions_) setHiddenPillSessions(std::move(hidden));
    if (next) {
        // `next` lies strictly after now, so the delay is positive. The callback hides what has
        // expired, arms the timer for the next deadline and only then announces the change.
        pillExpiry_.after(*next - now, [this] {
            schedulePillExpiry();
            activeChange();
        }, this);
    }
}

void AppModel::hidePill(const QUuid& eventID) {
    const bool live = std::any_of(active_.cbegin(), active_.cend(), [&](const ActiveUse& u) { return u.eventID == eventID; });
    // Ignoring sessions that are not live keeps the hidden set free of entries that no session end
    // would remove.
    if (!live) return;
    QSet<QUuid> hidden = hiddenPillSessions_;
    hidden.insert(eventID);
    setHiddenPillSessions(std::move(hidden));
    // The session just hidden may have owned the pending timer, so the next deadline is worked out
    // again.
    schedulePillExpiry();
    activeChange();
}

} // namespace kv

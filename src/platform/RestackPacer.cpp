/*
 * Uses one timer both to gather changes and to wait out the limit, so changes arriving meanwhile
 * add no look.
 */
#include "platform/RestackPacer.h"

namespace kv {

RestackPacer::RestackPacer(Clock& clock, Scheduler& scheduler, std::function<bool()> covered,
                           std::function<void()> raise)
    : clock_(clock), timer_(&scheduler), covered_(std::move(covered)), raise_(std::move(raise)) {}

void RestackPacer::changed() {
    if (!timer_.isActive()) timer_.after(Micros(0), [this] { look(); });
}

void RestackPacer::look() {
    if (!covered_()) return;
    const Uptime now = clock_.uptime();
    while (!raised_.empty() && raised_.front() + kSpan <= now) raised_.pop_front();
    // After raises at 0, 0.1, 0.2, 0.3, 0.4 and 0.5 s, a look at 0.6 s waits 0.4 s.
    if (int(raised_.size()) >= kRaises) {
        timer_.after(raised_.front() + kSpan - now, [this] { look(); });
        return;
    }
    raised_.push_back(now);
    raise_();
}

} // namespace kv

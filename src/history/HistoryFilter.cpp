/*
 * Tests an event against the chosen chip and hashes a filter from the same parts its equality
 * compares.
 */
#include "history/HistoryFilter.h"

#include "records/WatchEvent.h"

#include <QHashFunctions>

namespace kv {

bool HistoryFilter::admits(const WatchEvent& e) const {
    switch (kind_) {
    case Kind::all: return true;
    // The first test refuses events without a sensor, since two empty optionals would compare
    // equal.
    case Kind::sensor: return e.sensor && e.sensor == sensor_;
    case Kind::device: return e.device && !e.isCaptureFile();
    case Kind::screenshot: return e.isCaptureFile();
    }
    return false;
}

size_t qHash(const HistoryFilter& f, size_t seed) noexcept {
    size_t h = ::qHash(int(f.kind()), seed);
    if (const auto s = f.sensor()) h = ::qHash(toString(*s), h);
    return h;
}

} // namespace kv

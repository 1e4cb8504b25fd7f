#pragma once
// The History window's chip filter: every event, the uses of one sensor, the away-mode device
// events, or the saved captures. A default filter lets every event through.
#include "records/Sensor.h"

#include <QtGlobal>

#include <optional>

namespace kv {

struct WatchEvent;

class HistoryFilter {
public:
    // The cases in chip order; the index is also what a hash starts from.
    enum class Kind { all, sensor, device, screenshot };

    HistoryFilter() = default;

    static HistoryFilter all() { return HistoryFilter(Kind::all, std::nullopt); }
    static HistoryFilter sensor(Sensor s) { return HistoryFilter(Kind::sensor, s); }
    static HistoryFilter device() { return HistoryFilter(Kind::device, std::nullopt); }
    static HistoryFilter screenshot() { return HistoryFilter(Kind::screenshot, std::nullopt); }

    Kind kind() const { return kind_; }
    // The filter's sensor; present only for the one-sensor case.
    std::optional<Sensor> sensor() const { return sensor_; }

    // Same case and, for one sensor, the same sensor.
    bool operator==(const HistoryFilter&) const = default;

    // The chip's test: `device` takes device events that are not capture files, `screenshot` takes
    // exactly the capture files, a sensor filter only the events of that sensor.
    bool admits(const WatchEvent& e) const;

private:
    HistoryFilter(Kind k, std::optional<Sensor> s) : kind_(k), sensor_(s) {}

    Kind kind_ = Kind::all;
    std::optional<Sensor> sensor_;
};

// The case's index first, then for one sensor its stored name.
size_t qHash(const HistoryFilter& f, size_t seed = 0) noexcept;

} // namespace kv

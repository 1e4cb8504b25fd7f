#pragma once
// The lid: an optional angle sensor read by feature report, and the clamshell state.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kv {

class LidSource {
public:
    virtual ~LidSource() = default;

    // Finds and opens the lid-angle sensor; false when there is none or it cannot be opened.
    virtual bool openSensor() = 0;
    virtual void closeSensor() = 0;
    // Reads feature report `reportId` into `buf` (`len` bytes, zeroed by the caller).
    // Returns the number of bytes read, or -1 when there is no open sensor or the request fails.
    virtual int readFeatureReport(std::uint8_t reportId, std::uint8_t* buf, std::size_t len) = 0;
    // true = closed, false = open, nullopt when the state cannot be read.
    virtual std::optional<bool> clamshellClosed() = 0;
};

} // namespace kv

#pragma once
// Disk arrivals with the description of each disk.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kv {

struct DiskDescription {
    std::optional<bool> mediaWhole;      // the whole disk, not a partition or volume
    std::optional<bool> deviceInternal;
    std::optional<QString> deviceProtocol; // "USB", "SATA", "Virtual Interface", ...
    std::optional<QString> deviceModel;
    std::optional<QString> deviceVendor;
    std::optional<std::int64_t> mediaSize; // bytes
};

class DiskSource {
public:
    virtual ~DiskSource() = default;

    // Calls `onAppeared` on the main thread for each disk that appears, with its description
    // (nullopt when none could be read). False when the session cannot be created.
    virtual bool start(std::function<void(const std::optional<DiskDescription>&)> onAppeared) = 0;
    virtual void stop() = 0;
};

} // namespace kv

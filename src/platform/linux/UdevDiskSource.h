#pragma once
// Disk arrivals on Linux: udev `block` add events, described from sysfs.
#include "platform/DiskSource.h"
#include "platform/linux/UdevWatch.h"

namespace kv {

class UdevDiskSource final : public DiskSource {
public:
    bool start(std::function<void(const std::optional<DiskDescription>&)> onAppeared) override;
    void stop() override;

    // The description of a block device from its sysfs folder (/sys/class/block/sdb or the
    // /sys/devices/... path it links to); nullopt when the folder cannot be read.
    static std::optional<DiskDescription> describe(const QString& sysPath);

private:
    UdevWatch watch_;
};

} // namespace kv

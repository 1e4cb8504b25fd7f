#pragma once
// Power supplies on Linux: /sys/class/power_supply, with change events from the udev monitor.
#include "platform/PowerSource.h"
#include "platform/linux/UdevWatch.h"

#include <QString>

namespace kv {

class SysfsPowerSource final : public PowerSource {
public:
    // `sysRoot` is where /sys is found (tests point it at a fixture tree).
    explicit SysfsPowerSource(QString sysRoot = QStringLiteral("/sys"));

    std::optional<PowerSnapshot> read() override;
    bool watch(std::function<void()> onChange) override;
    void unwatch() override;

private:
    QString sysRoot_;
    UdevWatch watch_;
};

} // namespace kv

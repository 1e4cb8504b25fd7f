/*
 * Builds a power snapshot by walking the supplies in name order, and passes udev changes of that
 * subsystem on as a bare callback. A read folds all mains and USB supplies into one external-power
 * flag and takes its charge figures from the first machine battery. Nothing is kept between reads,
 * so after a change the new values come only from another read().
 */
#include "platform/linux/SysfsPowerSource.h"

#include "platform/linux/SysfsFile.h"

namespace kv {

SysfsPowerSource::SysfsPowerSource(QString sysRoot) : sysRoot_(std::move(sysRoot)) {}

std::optional<PowerSnapshot> SysfsPowerSource::read() {
    const QString base = sysRoot_ + QStringLiteral("/class/power_supply");
    const QStringList supplies = sortedEntries(base);
    // A missing or empty folder gives nullopt, whereas entries that are all skipped give a
    // snapshot left at its defaults.
    if (supplies.isEmpty()) return std::nullopt;
    PowerSnapshot snap;
    bool anyOutlet = false, onOutlet = false;
    for (const QString& name : supplies) {
        const QString dir = base + QLatin1Char('/') + name + QLatin1Char('/');
        // Batteries and chargers of attached devices (a mouse, a headset) are not the machine's.
        if (readSysfsText(dir + QStringLiteral("scope")) == QStringLiteral("Device")) continue;
        const QString type = readSysfsText(dir + QStringLiteral("type")).value_or(QString());
        if (type == QLatin1String("Mains") || type.startsWith(QLatin1String("USB"))) {
            anyOutlet = true;
            // Any value but 0 is online: USB-C supplies report 2 for "online, programmable".
            const std::optional<double> online = readSysfsNumber(dir + QStringLiteral("online"));
            if (online && *online != 0) onOutlet = true;
        } else if (type == QLatin1String("Battery") && !snap.battery) {
            PowerSnapshot::Battery b;
            // Current and max come from the same family of attributes, so that their ratio holds:
            // an energy_now of 30000000 with an energy_full of 40000000 means 75%. Capacity is
            // already a percentage, hence the max of 100.
            if (auto now = readSysfsNumber(dir + QStringLiteral("energy_now"))) {
                b.current = now;
                b.max = readSysfsNumber(dir + QStringLiteral("energy_full"));
            } else if (auto charge = readSysfsNumber(dir + QStringLiteral("charge_now"))) {
                b.current = charge;
                b.max = readSysfsNumber(dir + QStringLiteral("charge_full"));
            } else if (auto capacity = readSysfsNumber(dir + QStringLiteral("capacity"))) {
                b.current = capacity;
                b.max = 100.0;
            }
            const std::optional<QString> status = readSysfsText(dir + QStringLiteral("status"));
            if (status == QStringLiteral("Charging"))
                b.charging = true;
            else if (status == QStringLiteral("Discharging") || status == QStringLiteral("Not charging") ||
                     status == QStringLiteral("Full"))
                b.charging = false;
            snap.battery = b;
        }
    }
    // One online outlet outweighs any number of offline ones. With neither an outlet nor a battery
    // found, the flag is left untouched.
    if (onOutlet)
        snap.externalPower = true;
    else if (anyOutlet || snap.battery)
        snap.externalPower = false;
    return snap;
}

bool SysfsPowerSource::watch(std::function<void()> onChange) {
    return watch_.start("power_supply", [onChange = std::move(onChange)](const UdevEvent&) { onChange(); });
}

void SysfsPowerSource::unwatch() { watch_.stop(); }

} // namespace kv

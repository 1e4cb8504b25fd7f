/*
 * Turns udev add events for block devices into disk descriptions read from sysfs. start() passes
 * the folder of each added device to describe(), which resolves it to the real device path, infers
 * the bus from that path and fills in the rest from small attribute files. A folder that cannot be
 * read still reaches the callback, as nullopt.
 */
#include "platform/linux/UdevDiskSource.h"

#include "platform/linux/SysfsFile.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

// describe() also divides its upper bound by this, so that the byte count stays below 9.0e18 and
// fits a signed 64-bit integer; 2000 sectors give 1024000 bytes.
constexpr std::int64_t kSectorBytes = 512; // sysfs counts sizes in 512-byte sectors whatever the device

// The first match wins, so a path holding both /thunderbolt/ and /usb counts as Thunderbolt. Some
// patterns have no closing slash because a bus number follows, as in /usb2 or /ata1.
std::optional<QString> protocolOf(const QString& path) {
    if (path.contains(QLatin1String("/devices/virtual/"))) return QStringLiteral("Virtual Interface");
    if (path.contains(QLatin1String("/thunderbolt/")) || path.contains(QLatin1String("/domain0/")))
        return QStringLiteral("Thunderbolt");
    if (path.contains(QLatin1String("/usb"))) return QStringLiteral("USB");
    if (path.contains(QLatin1String("/firewire/")))
        return QStringLiteral("FireWire");
    if (path.contains(QLatin1String("/nvme/"))) return QStringLiteral("PCI-Express");
    if (path.contains(QLatin1String("/mmc"))) return QStringLiteral("Secure Digital");
    if (path.contains(QLatin1String("/ata"))) return QStringLiteral("SATA");
    return std::nullopt;
}

} // namespace

std::optional<DiskDescription> UdevDiskSource::describe(const QString& sysPath) {
    // A folder such as /sys/class/block/sdb is a link, and only its target under /sys/devices
    // names the buses that protocolOf() looks for. The result is empty when the path does not
    // exist.
    const QString path = QFileInfo(sysPath).canonicalFilePath();
    if (path.isEmpty()) return std::nullopt;
    const std::optional<QString> uevent = readSysfsText(path + QStringLiteral("/uevent"));
    if (!uevent) return std::nullopt;

    DiskDescription d;
    for (const QString& line : uevent->split(QLatin1Char('\n'))) {
        if (line == QLatin1String("DEVTYPE=disk")) d.mediaWhole = true;
        if (line == QLatin1String("DEVTYPE=partition")) d.mediaWhole = false;
    }
    d.deviceProtocol = protocolOf(path);
    const bool removable = readSysfsText(path + QStringLiteral("/removable")) == QStringLiteral("1");
    const QString protocol = d.deviceProtocol.value_or(QString());
    const bool externalBus = protocol == QLatin1String("USB") || protocol == QLatin1String("Thunderbolt") ||
                             protocol == QLatin1String("FireWire");
    // An unknown protocol together with a missing or unreadable removable file counts as internal.
    d.deviceInternal = !(externalBus || removable);
    const QString device = path + QStringLiteral("/device/");
    d.deviceVendor = readSysfsText(device + QStringLiteral("vendor"));
    d.deviceModel = readSysfsText(device + QStringLiteral("model"));
    if (!d.deviceModel) d.deviceModel = readSysfsText(device + QStringLiteral("name")); // SD cards
    // A size of 0 is a drive without media (an empty card reader): no media size is known.
    if (const std::optional<double> sectors = readSysfsNumber(path + QStringLiteral("/size"));
        sectors && *sectors > 0 && *sectors < 9.0e18 / kSectorBytes)
        d.mediaSize = static_cast<std::int64_t>(*sectors) * kSectorBytes;
    return d;
}

bool UdevDiskSource::start(std::function<void(const std::optional<DiskDescription>&)> onAppeared) {
    return watch_.start("block", [onAppeared = std::move(onAppeared)](const UdevEvent& e) {
        // Other actions, such as change and remove, are dropped.
        if (e.action != "add") return;
        onAppeared(describe(QFile::decodeName(e.sysPath)));
    });
}

void UdevDiskSource::stop() { watch_.stop(); }

} // namespace kv

/*
 * Answers two separate questions about the lid: which hidraw node carries its angle sensor, and
 * whether it is closed. Opening the sensor searches sysfs for a node that matches by ids and by
 * report descriptor, then keeps its descriptor in `fd_`, which feature reports are read through
 * until the sensor is closed. The closed state needs no open sensor: it is looked up afresh on
 * each call, from procfs or over D-Bus.
 */
#include "platform/linux/LinuxLidSource.h"

#include "platform/linux/SysfsFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr unsigned kVendor = 0x05AC;
constexpr unsigned kProduct = 0x8104;
constexpr int kUsagePage = 0x20;
constexpr int kUsage = 0x8A;
constexpr int kLogindTimeoutMs = 500;

} // namespace

LinuxLidSource::LinuxLidSource(QString sysRoot, QString devRoot, QString procRoot, bool askLogind)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)), procRoot_(std::move(procRoot)), askLogind_(askLogind) {}

LinuxLidSource::~LinuxLidSource() { closeSensor(); }

// Walks the descriptor item by item and stops at the first usage. The bytes 05 20 09 8A set the
// page to 0x20, then return {0x20, 0x8A}.
std::pair<int, int> LinuxLidSource::topLevelUsage(const QByteArray& d) {
    int page = -1;
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData());
    const qsizetype n = d.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char prefix = p[i];
        if (prefix == 0xFE) { // long item: size in the next byte, then tag, then data
            if (i + 1 >= n) break;
            // Skips the prefix, size and tag bytes plus the data.
            i += 3 + p[i + 1];
            continue;
        }
        // The low two bits code the data size as 0, 1, 2 or 4 bytes, so 3 means 4.
        const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // An item cut off by the end of the data ends the walk, which keeps the loop below within
        // the buffer.
        if (i + 1 + size > n) break;
        unsigned value = 0;
        // Data is little-endian: 34 12 reads as 0x1234.
        for (int k = 0; k < size; ++k) value |= unsigned(p[i + 1 + k]) << (8 * k);
        const unsigned char item = prefix & 0xFC;
        if (item == 0x04) { // global: usage page
            page = int(value & 0xFFFF);
        } else if (item == 0x08) { // local: usage (an extended usage carries its page)
            // The high half is the page: 0x0020008A gives {0x20, 0x8A}, whatever page was set
            // before.
            if (size == 4) return {int(value >> 16), int(value & 0xFFFF)};
            return {page, int(value)};
        } else if (item == 0xA0) { // main: collection before any usage
            break;
        }
        i += 1 + size;
    }
    return {-1, -1};
}

QString LinuxLidSource::findAngleSensor() const {
    const QString base = sysRoot_ + QStringLiteral("/class/hidraw");
    for (const QString& node : sortedEntries(base, QStringLiteral("hidraw"))) {
        const QString device = base + QLatin1Char('/') + node + QStringLiteral("/device");
        const std::optional<QString> uevent = readSysfsText(device + QStringLiteral("/uevent"));
        if (!uevent) continue;
        bool matched = false;
        for (const QString& line : uevent->split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("HID_ID="))) continue;
            // "HID_ID=0018:000005AC:00008104" gives three hexadecimal fields; the first is not
            // compared.
            const QStringList parts = line.mid(7).split(QLatin1Char(':'));
            bool okV = false, okP = false;
            if (parts.size() == 3 && parts[1].toUInt(&okV, 16) == kVendor && okV &&
                parts[2].toUInt(&okP, 16) == kProduct && okP)
                matched = true;
        }
        if (!matched) continue;
        QFile descriptor(device + QStringLiteral("/report_descriptor"));
        if (!descriptor.open(QIODevice::ReadOnly)) continue;
        // Matching ids are not enough, since one device can expose several hidraw nodes; the usage
        // picks the right one.
        if (topLevelUsage(descriptor.read(4096)) == std::pair<int, int>{kUsagePage, kUsage}) return node;
    }
    return {};
}

bool LinuxLidSource::openSensor() {
    // Reopening must not leak the earlier descriptor, and a failed search leaves none open.
    closeSensor();
    const QString node = findAngleSensor();
    if (node.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(devRoot_ + QLatin1Char('/') + node);
    fd_ = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return fd_ >= 0;
}

void LinuxLidSource::closeSensor() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close, such as the destructor's, do nothing.
    fd_ = -1;
}

int LinuxLidSource::readFeatureReport(std::uint8_t reportId, std::uint8_t* buf, std::size_t len) {
    if (fd_ < 0 || len == 0) return -1;
    // The kernel takes the wanted report's number from the first byte, then overwrites the buffer
    // with the answer.
    buf[0] = reportId;
    int r;
    do {
        r = ::ioctl(fd_, HIDIOCGFEATURE(len), buf);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : r;
}

std::optional<bool> LinuxLidSource::acpiLidClosed() const {
    const QString base = procRoot_ + QStringLiteral("/acpi/button/lid");
    const QStringList buttons = sortedEntries(base);
    if (buttons.isEmpty()) return std::nullopt;
    const std::optional<QString> text = readSysfsText(base + QLatin1Char('/') + buttons.first() + QStringLiteral("/state"));
    if (!text) return std::nullopt;
    // "state:      open" or "state:      closed"
    const QStringList words = text->simplified().split(QLatin1Char(' '));
    // simplified() has collapsed the padding, so a well-formed line is exactly two words.
    if (words.size() != 2 || words[0] != QLatin1String("state:")) return std::nullopt;
    if (words[1] == QLatin1String("closed")) return true;
    if (words[1] == QLatin1String("open")) return false;
    return std::nullopt;
}

std::optional<bool> LinuxLidSource::clamshellClosed() {
    // Once a lid button is listed its answer is final: an unreadable state gives nullopt and
    // logind is not asked.
    if (!sortedEntries(procRoot_ + QStringLiteral("/acpi/button/lid")).isEmpty()) return acpiLidClosed();
    if (!askLogind_) return std::nullopt;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("LidClosed");
    // Blocks the caller for up to 500 ms; a timeout comes back as an error message and so ends as
    // nullopt, not as "open".
    const QDBusMessage reply = bus.call(call, QDBus::Block, kLogindTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // Properties.Get wraps the value in a variant, which has to be unwrapped before its type can
    // be checked.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

} // namespace kv

#pragma once
// The lid on Linux: the angle sensor through hidraw where one is present, the clamshell state from
// ACPI's lid button (/proc/acpi/button/lid/*/state), with logind's LidClosed as fallback.
#include "platform/LidSource.h"

#include <QByteArray>
#include <QString>

namespace kv {

class LinuxLidSource final : public LidSource {
public:
    // The roots are where /sys, /dev and /proc are found (tests point them at fixture trees).
    explicit LinuxLidSource(QString sysRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"),
                            QString procRoot = QStringLiteral("/proc"), bool askLogind = true);
    ~LinuxLidSource() override;

    bool openSensor() override;
    void closeSensor() override;
    int readFeatureReport(std::uint8_t reportId, std::uint8_t* buf, std::size_t len) override;
    std::optional<bool> clamshellClosed() override;

    // The hidraw node name ("hidraw3") of the lid-angle sensor, or empty when none matches.
    QString findAngleSensor() const;
    // The clamshell state from the first ACPI lid button; nullopt when there is none or it is unreadable.
    std::optional<bool> acpiLidClosed() const;

    // The top-level usage page and usage of a HID report descriptor; {-1, -1} when it names none.
    static std::pair<int, int> topLevelUsage(const QByteArray& descriptor);

private:
    QString sysRoot_, devRoot_, procRoot_;
    bool askLogind_;
    int fd_ = -1;
};

} // namespace kv

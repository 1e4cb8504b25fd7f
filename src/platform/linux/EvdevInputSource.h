#pragma once
// Keyboard and pointer input from evdev (/dev/input/event*, readable with the `input` group).
// Each event is reduced at once to its type and time; key codes are neither kept nor logged.
#include "platform/Clock.h"
#include "platform/InputSource.h"
#include "platform/linux/UdevWatch.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace kv {

class EvdevInputSource final : public InputSource {
public:
    // The roots are where /dev and /sys are found; `accessProbe` answers whether input may be
    // watched (by default: every event node is readable, and there is one).
    explicit EvdevInputSource(QString devRoot = QStringLiteral("/dev"), QString sysRoot = QStringLiteral("/sys"),
                              Clock& clock = Clock::system(), std::function<bool()> accessProbe = {},
                              bool watchHotplug = true);
    ~EvdevInputSource() override;

    bool checkAccess() override;
    void open() override;
    void close() override;
    void setDeviceHandler(std::function<void(const InputDevice&)> handler) override;
    double secondsSinceLastEvent(InputEventType type) override;

    // The device behind an event node ("event3") from sysfs; nullopt for devices that are neither
    // keyboards nor pointing devices.
    std::optional<InputDevice> describe(const QString& node) const;
    // Names of the event nodes currently open.
    QStringList openNodes() const;

private:
    struct Open;
    void scan();
    void readFrom(const QString& node);
    void note(InputEventType type);

    QString devRoot_, sysRoot_;
    Clock& clock_;
    std::function<bool()> accessProbe_;
    bool watchHotplug_;
    bool open_ = false;
    std::map<QString, std::unique_ptr<Open>> nodes_;
    std::map<InputEventType, Uptime> lastEvent_;
    std::function<void(const InputDevice&)> handler_;
    UdevWatch hotplug_;
};

} // namespace kv

#pragma once
// Device events of one subsystem from the udev monitor, delivered on the main thread.
#include <QByteArray>

#include <functional>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace kv {

struct UdevEvent {
    QByteArray action;  // "add", "remove", "change", ...
    QByteArray sysPath; // /sys/devices/...
    QByteArray devType; // "disk", "partition", ... (may be empty)
};

class UdevWatch {
public:
    UdevWatch();
    ~UdevWatch();
    UdevWatch(const UdevWatch&) = delete;
    UdevWatch& operator=(const UdevWatch&) = delete;

    // Starts listening for events of `subsystem`; false when the monitor cannot be created.
    bool start(const char* subsystem, std::function<void(const UdevEvent&)> handler);
    void stop();
    bool isRunning() const { return monitor_ != nullptr; }

private:
    void receive();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const UdevEvent&)> handler_;
    bool receiving_ = false;
};

} // namespace kv

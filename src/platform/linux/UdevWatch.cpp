#include "platform/linux/UdevWatch.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace kv {

UdevWatch::UdevWatch() = default;

UdevWatch::~UdevWatch() { stop(); }

bool UdevWatch::start(const char* subsystem, std::function<void(const UdevEvent&)> handler) {
    stop();
    udev_ = udev_new();
    if (!udev_) return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, subsystem, nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        stop();
        return false;
    }
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) {
        stop();
        return false;
    }
    handler_ = std::move(handler);
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { receive(); });
    return true;
}

void UdevWatch::stop() {
    if (notifier_) {
        notifier_->setEnabled(false);
        // Inside its own activation the notifier may not be deleted at once.
        if (receiving_)
            notifier_.release()->deleteLater();
        else
            notifier_.reset();
    }
    handler_ = nullptr;
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_) udev_unref(udev_);
    udev_ = nullptr;
}

void UdevWatch::receive() {
    // The socket is non-blocking: take every queued device, then hand them on. A handler may stop
    // the watch, so nothing of this object is touched after it runs.
    receiving_ = true;
    while (monitor_) {
        udev_device* dev = udev_monitor_receive_device(monitor_);
        if (!dev) break;
        auto text = [](const char* s) { return s ? QByteArray(s) : QByteArray(); };
        UdevEvent event{text(udev_device_get_action(dev)), text(udev_device_get_syspath(dev)),
                        text(udev_device_get_devtype(dev))};
        udev_device_unref(dev);
        auto handler = handler_;
        if (handler) handler(event);
    }
    receiving_ = false;
}

} // namespace kv

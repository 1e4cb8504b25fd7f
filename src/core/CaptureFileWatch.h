/*
 * Adapts a file monitor it owns to the watcher interface by forwarding each call to it.
 */
#pragma once
// The capture-file monitor as the activity model's capture watcher.
#include "core/ModelPorts.h"
#include "sources/CaptureFileMonitor.h"

#include <memory>

namespace kv {

class CaptureFileWatch final : public CaptureWatcher {
public:
    // Takes ownership of the monitor, which must not be null: the constructor sets its callbacks
    // at once.
    explicit CaptureFileWatch(std::unique_ptr<CaptureFileMonitor> monitor = std::make_unique<CaptureFileMonitor>());

    bool start(const QString& root, const QList<WatchEvent>& recentHistory) override;
    void stop() override { monitor_->stop(); }
    void checkAccess(const QString& path) override { monitor_->checkAccess(path); }

private:
    std::unique_ptr<CaptureFileMonitor> monitor_;
};

} // namespace kv

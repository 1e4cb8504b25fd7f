#pragma once
// The log-stream sensor monitor as the activity model's sensor feed.
#include "core/ModelPorts.h"
#include "sources/SensorLogMonitor.h"

#include <memory>

namespace kv {

class SensorLogFeed final : public SensorFeed {
public:
    explicit SensorLogFeed(std::unique_ptr<SensorLogMonitor> monitor);

    void start() override { monitor_->start(); }
    void stop() override { monitor_->stop(); }

private:
    std::unique_ptr<SensorLogMonitor> monitor_;
};

} // namespace kv

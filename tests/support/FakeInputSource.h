#pragma once
// Input whose idle times are set by the test and whose devices produce input on demand.
#include "platform/Clock.h"
#include "platform/InputSource.h"

#include <limits>
#include <map>

namespace kv::test {

class FakeInputSource final : public InputSource {
public:
    explicit FakeInputSource(const Clock& clock) : clock_(clock) {}

    bool access = true;
    bool isOpen = false;
    // Idle times set outright (seconds); they win over the times of events.
    std::map<InputEventType, double> idle;

    // An event of the type happens now.
    void event(InputEventType type) { lastAt_[type] = clock_.uptime(); }

    bool checkAccess() override { return access; }
    void open() override { isOpen = true; }
    void close() override {
        isOpen = false;
        handler_ = nullptr;
    }
    void setDeviceHandler(std::function<void(const InputDevice&)> handler) override { handler_ = std::move(handler); }
    double secondsSinceLastEvent(InputEventType type) override {
        if (auto it = idle.find(type); it != idle.end()) return it->second;
        auto at = lastAt_.find(type);
        if (at == lastAt_.end()) return std::numeric_limits<double>::infinity();
        return std::chrono::duration<double>(clock_.uptime() - at->second).count();
    }

    bool hasHandler() const { return bool(handler_); }
    // A device produces input now.
    void input(const InputDevice& device) {
        if (handler_) handler_(device);
    }

private:
    const Clock& clock_;
    std::map<InputEventType, Uptime> lastAt_;
    std::function<void(const InputDevice&)> handler_;
};

} // namespace kv::test

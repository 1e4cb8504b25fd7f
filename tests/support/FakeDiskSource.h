/*
 * Keeps the callback handed over at start and calls it for each disk the test announces; holding a
 * callback is what counts as running.
 */
#pragma once
// Disk arrivals announced by the test.
#include "platform/DiskSource.h"

namespace kv::test {

class FakeDiskSource final : public DiskSource {
public:
    bool canStart = true;

    bool start(std::function<void(const std::optional<DiskDescription>&)> onAppeared) override {
        if (!canStart) return false;
        onAppeared_ = std::move(onAppeared);
        return true;
    }
    void stop() override { onAppeared_ = nullptr; }

    bool running() const { return bool(onAppeared_); }
    void appear(const std::optional<DiskDescription>& disk) {
        // Before a start or after a stop the disk is dropped.
        if (onAppeared_) onAppeared_(disk);
    }

private:
    std::function<void(const std::optional<DiskDescription>&)> onAppeared_;
};

} // namespace kv::test

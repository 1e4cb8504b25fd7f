#pragma once
// Power sources whose snapshot the test sets and whose notifications it sends.
#include "platform/PowerSource.h"

namespace kv::test {

class FakePowerSource final : public PowerSource {
public:
    std::optional<PowerSnapshot> snapshot;
    bool canWatch = true;

    std::optional<PowerSnapshot> read() override { return snapshot; }
    bool watch(std::function<void()> onChange) override {
        if (!canWatch) return false;
        onChange_ = std::move(onChange);
        return true;
    }
    void unwatch() override { onChange_ = nullptr; }

    bool watching() const { return bool(onChange_); }
    void notify() {
        if (onChange_) onChange_();
    }

private:
    std::function<void()> onChange_;
};

} // namespace kv::test

#pragma once
// A lid whose angle readings and clamshell states are scripted, one per read.
#include "platform/LidSource.h"

#include <deque>

namespace kv::test {

class FakeLidSource final : public LidSource {
public:
    static constexpr int kFail = -1;  // the request fails
    static constexpr int kShort = -2; // fewer than 3 bytes come back

    // Raw angles (any 16-bit value, or kFail / kShort), one per read; the last one repeats.
    std::deque<int> angles;
    // Clamshell states, one per read; the last one repeats.
    std::deque<std::optional<bool>> clamshell;
    bool hasSensor = true;
    int opens = 0, closes = 0;

    bool openSensor() override {
        ++opens;
        return hasSensor;
    }
    void closeSensor() override { ++closes; }
    int readFeatureReport(std::uint8_t reportId, std::uint8_t* buf, std::size_t len) override {
        if (!hasSensor || angles.empty() || reportId != 1) return -1;
        const int a = next(angles);
        if (a == kFail) return -1;
        if (a == kShort) return 2;
        buf[0] = reportId;
        buf[1] = std::uint8_t(a & 0xFF);
        buf[2] = std::uint8_t((a >> 8) & 0xFF);
        return int(len);
    }
    std::optional<bool> clamshellClosed() override { return clamshell.empty() ? std::nullopt : next(clamshell); }

private:
    template <typename T>
    static T next(std::deque<T>& q) {
        T v = q.front();
        if (q.size() > 1) q.pop_front();
        return v;
    }
};

} // namespace kv::test

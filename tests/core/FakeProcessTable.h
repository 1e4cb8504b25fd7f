#pragma once
#include "platform/ProcessTable.h"

#include <set>

namespace kv::test {

// A process table whose processes and refusals the test sets; it records what was signalled.
class FakeProcessTable final : public ProcessTable {
public:
    std::vector<RunningProcess> processes;
    std::set<pid_t> refusing;
    std::vector<pid_t> signalled;

    std::vector<RunningProcess> applications() const override { return processes; }
    bool terminate(const RunningProcess& p) override {
        signalled.push_back(p.pid);
        return !refusing.count(p.pid);
    }
};

} // namespace kv::test

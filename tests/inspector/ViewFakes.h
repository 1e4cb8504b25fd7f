#pragma once
// Backends for the inspector's views that answer from memory, optionally held back until the test
// lets them go, with a manual clock for the completion times.
#include "inspector/BackgroundRead.h"
#include "inspector/ConnectionsView.h"
#include "inspector/FileHoldersView.h"
#include "support/ManualClock.h"
#include "TestClock.h"

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <map>

namespace kv::test {

// Lets every started background read finish and applies what they delivered.
inline void settle() {
    waitForBackgroundTasks();
    QCoreApplication::processEvents();
}

// Holds reads back until opened.
class Gate {
public:
    void wait() const { future_.wait(); }
    void open() { promise_.set_value(); }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

struct FakeNetwork {
    ManualClock clock;
    std::vector<ConnectionSnapshot::Entry> entries;
    bool fail = false;
    Gate* gate = nullptr;
    std::atomic<int> reads{0};
    std::optional<QString> firewall;
    int firewallLookups = 0;
    std::vector<QString> opened;

    ConnectionsView::Backend backend() {
        ConnectionsView::Backend b;
        b.read = [this]() -> std::optional<std::vector<ConnectionSnapshot::Entry>> {
            ++reads;
            if (gate) gate->wait();
            if (fail) return std::nullopt;
            return entries;
        };
        b.clock = &clock;
        b.firewall = [this] {
            ++firewallLookups;
            return firewall;
        };
        b.openFirewall = [this](const QString& entry) { opened.push_back(entry); };
        return b;
    }
};

struct FakeFiles {
    ManualClock clock;
    // Answers by path; a path not listed fails.
    std::map<QString, std::vector<FileHolders::Entry>> holders;
    std::map<QString, Gate*> gates;
    std::atomic<int> reads{0};
    std::optional<QString> chosen;
    int choices = 0;

    FileHoldersView::Backend backend() {
        FileHoldersView::Backend b;
        // The test changes the answers only while no read runs.
        b.read = [this](const QString& path) -> FileHolders::Result {
            ++reads;
            if (auto g = gates.find(path); g != gates.end()) g->second->wait();
            const auto found = holders.find(path);
            if (found == holders.end()) return {{}, FileHolders::Failure::query};
            return {found->second, std::nullopt};
        };
        b.choose = [this](QWidget*) {
            ++choices;
            return chosen;
        };
        b.clock = &clock;
        return b;
    }
};

} // namespace kv::test

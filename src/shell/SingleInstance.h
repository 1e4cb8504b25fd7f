#pragma once
// One instance per history. At start, before the history store exists, the process takes the data
// folder's lock. Holding it, it clears what a killed predecessor left of its atomic writes and opens
// the reopen channel; when another process holds it, the running instance is asked to show its main
// panel and this one leaves, without ever touching the history.
#include "platform/linux/InstanceLock.h"
#include "shell/ReopenChannel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class SingleInstance {
public:
    // The history's folder, the user's private runtime folder (empty when there is none), and the
    // files the application writes atomically, whose stale temporaries go once the lock is held.
    SingleInstance(QString dataFolder, QString runtimeFolder, QStringList ownFiles = {},
                   Scheduler& scheduler = Scheduler::main());

    // Claims the data folder. Nothing when this process is to run on; otherwise the exit code to
    // leave with: 0 when the running instance took the reopen request, 1 when it could not be
    // reached or the folder could not be locked (with one line on standard error).
    std::optional<int> claim();

    ReopenChannel& channel() { return channel_; }
    bool holdsLock() const { return lock_.isHeld(); }

    // How long a second launch keeps trying to reach the running instance, which may still be
    // starting or busy with other launches.
    static constexpr int kHandOverMs = 5000;

private:
    bool handOver(const QByteArray& address);
    void openChannel(const QByteArray& address);

    QString dataFolder_;
    QString runtimeFolder_;
    QStringList ownFiles_;
    InstanceLock lock_;
    ReopenChannel channel_;
};

} // namespace kv

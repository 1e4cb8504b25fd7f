#pragma once
// One instance per history. At start, before the history store exists, the process takes the data
// folder's lock. Holding it, it clears what a killed predecessor left of its atomic writes and opens
// the reopen channel; when another process holds it, the running instance is asked to show its main
// panel and this one leaves, without ever touching the history.
//
// The folder counts however its path is spelled: the channel and a second lock, in the user's runtime
// folder, are named after the folder with every link resolved. That second lock also keeps a data
// folder the history cannot use (a link, say) to one instance.
#include "platform/Clock.h"
#include "platform/linux/InstanceLock.h"
#include "shell/ReopenChannel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class SingleInstance {
public:
    // The history's folder, the user's private runtime folder (empty when there is none), and the
    // files the application writes atomically, whose stale temporaries go once the lock is held. A
    // launch's waiting is timed on `clock`.
    SingleInstance(QString dataFolder, QString runtimeFolder, QStringList ownFiles = {},
                   Scheduler& scheduler = Scheduler::main(), Clock& clock = Clock::system());

    // Claims the data folder. Nothing when this process is to run on; otherwise the exit code to
    // leave with: 0 when the running instance took the reopen request, 1 when it could not be
    // reached or the folder could not be locked (with one line on standard error).
    //
    // While the running instance is still starting or is quitting, a second launch waits for it as
    // long as that lasts: for its answer, or for the lock to come free, and then runs itself. A wait
    // longer than a few seconds is told once on standard error, naming the process that holds the
    // lock and how to end it; so is a running instance that does not answer, when the launch leaves.
    std::optional<int> claim();

    // What the instance holding the lock is doing, for launches that wait on it: it has started and
    // answers reopen requests; it is quitting, and its channel closes now.
    void started();
    void quitting();

    ReopenChannel& channel() { return channel_; }
    bool holdsLock() const { return lock_.isHeld() || runtimeLock_.isHeld(); }

    // The channel's socket path and the runtime lock for a data folder, named after the folder with
    // every link resolved, in `runtimeFolder`.
    static QString socketPath(const QString& runtimeFolder, const QString& dataFolder);
    static QString runtimeLockPath(const QString& runtimeFolder, const QString& dataFolder);

    // How long a second launch keeps trying to reach a running instance that is neither starting nor
    // quitting, which may be busy with other launches.
    static constexpr int kHandOverMs = 5000;
    // How long a launch waits on a starting or quitting instance before it says so.
    static constexpr int kTellAfterMs = 3000;

    // What a launch says when it has waited that long: the folder, the process holding the lock (where
    // it can be seen) and its stage, which the holder must have.
    static QString waitingLine(const QString& dataFolder, const InstanceLock::Holder& holder);
    // What a launch says when it leaves because the instance holding the lock does not answer, or
    // cannot be reached (`reachable` false: there is no channel).
    static QString unansweredLine(const QString& dataFolder, const std::optional<InstanceLock::Holder>& holder,
                                  bool reachable);

private:
    enum class Claim { acquired, held, unlocked, failed };

    Claim tryLock();
    void startHere();
    // The holder of the lock found held at the last try, while it says it is starting (unless
    // `quittingOnly`) or quitting.
    std::optional<InstanceLock::Holder> busyHolder(bool quittingOnly) const;
    void openChannel();

    QString dataFolder_;
    QString runtimeFolder_;
    QStringList ownFiles_;
    QByteArray address_;
    QString runtimeLockFile_;
    InstanceLock lock_;        // the data folder's
    InstanceLock runtimeLock_; // the resolved folder's, in the runtime folder
    QString heldLockFile_;     // the lock another process held at the last try
    ReopenChannel channel_;
    Clock& clock_;
};

} // namespace kv

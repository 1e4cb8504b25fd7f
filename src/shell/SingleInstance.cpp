#include "shell/SingleInstance.h"

#include "platform/RealPath.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

void say(const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); }

// `path` with every link resolved, also where its last parts do not exist yet: the longest part that
// exists is resolved, and the rest follows it as given.
QString resolvedFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString head = absolute;
    QString rest;
    for (;;) {
        if (const std::optional<QString> real = realPath(head))
            return rest.isEmpty() ? *real : QDir::cleanPath(*real + QLatin1Char('/') + rest);
        const qsizetype cut = head.lastIndexOf(QLatin1Char('/'));
        if (cut <= 0) return absolute;
        rest = rest.isEmpty() ? head.mid(cut + 1) : head.mid(cut + 1) + QLatin1Char('/') + rest;
        head = head.left(cut);
    }
}

QString runtimeName(const QString& runtimeFolder, const QString& dataFolder, const QString& suffix) {
    const QString socket = ReopenChannel::socketPath(runtimeFolder, resolvedFolder(dataFolder));
    return socket.left(socket.size() - qsizetype(std::char_traits<char>::length(".sock"))) + suffix;
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QString runtimeFolder, QStringList ownFiles, Scheduler& scheduler,
                               Clock& clock)
    : dataFolder_(std::move(dataFolder)), runtimeFolder_(std::move(runtimeFolder)), ownFiles_(std::move(ownFiles)),
      channel_(scheduler), clock_(clock) {}

QString SingleInstance::socketPath(const QString& runtimeFolder, const QString& dataFolder) {
    return runtimeName(runtimeFolder, dataFolder, QStringLiteral(".sock"));
}

QString SingleInstance::runtimeLockPath(const QString& runtimeFolder, const QString& dataFolder) {
    return runtimeName(runtimeFolder, dataFolder, QStringLiteral(".lock"));
}

std::optional<int> SingleInstance::claim() {
    if (!runtimeFolder_.isEmpty()) {
        address_ = ReopenChannel::address(socketPath(runtimeFolder_, dataFolder_));
        runtimeLockFile_ = runtimeLockPath(runtimeFolder_, dataFolder_);
    }
    constexpr auto ms = [](int n) { return Micros(qint64(n) * 1000); };
    const Uptime began = clock_.uptime();
    // The hand-over time counts from when the holder was last seen starting or quitting: once it
    // runs, it is given that long to come to the request.
    Uptime handOverEnds = began + ms(kHandOverMs);
    // A wait that lasts is told once: what it waits for, and how to end that process.
    bool told = false;
    const auto holderIsBusy = [&](bool quittingOnly) {
        const std::optional<InstanceLock::Holder> busy = busyHolder(quittingOnly);
        if (busy && !told && clock_.uptime() - began >= ms(kTellAfterMs)) {
            told = true;
            // Named only once it is sure that process holds the lock.
            const std::optional<InstanceLock::Holder> holder = InstanceLock::holderOf(heldLockFile_);
            say(waitingLine(dataFolder_, holder && holder->stage ? *holder : InstanceLock::Holder{0, busy->stage}));
        }
        return busy.has_value();
    };
    const auto keepWaiting = [&] {
        if (!holderIsBusy(false)) return clock_.uptime() < handOverEnds;
        handOverEnds = clock_.uptime() + ms(kHandOverMs);
        return true;
    };
    // Given up only when the lock is still held once more after the holder was found not busy: it
    // may have ended in between.
    bool giveUp = false;
    for (;;) {
        switch (tryLock()) {
        case Claim::acquired:
            startHere();
            return std::nullopt;
        case Claim::unlocked:
            // The history store finds the folder unusable as well and writes nothing, and without a
            // runtime folder nothing else can be locked: a running instance is still asked first.
            if (!address_.isEmpty() && ReopenChannel::sendReopen(address_)) return 0;
            startHere();
            return std::nullopt;
        case Claim::failed:
            say(QStringLiteral("Kestravine cannot lock its data folder %1.").arg(dataFolder_));
            return 1;
        case Claim::held:
            break;
        }
        if (giveUp) {
            say(unansweredLine(dataFolder_, InstanceLock::holderOf(heldLockFile_), !address_.isEmpty()));
            return 1;
        }
        // The running instance answers once it has started; one that is quitting has closed its
        // channel, and the lock comes free when it has ended.
        const auto connectMs = std::chrono::duration_cast<std::chrono::milliseconds>(handOverEnds - clock_.uptime());
        if (!address_.isEmpty()
            && ReopenChannel::sendReopen(address_, int(std::max<qint64>(connectMs.count(), 1)), keepWaiting))
            return 0;
        giveUp = address_.isEmpty() ? !holderIsBusy(true) : !keepWaiting();
        if (!giveUp) QThread::msleep(100);
    }
}

namespace {

QString endItWith(qint64 pid) {
    // A stuck instance (stopped, or hung with its signals unread) ends only this way.
    return QStringLiteral("If it stays stuck, end it with: kill -KILL %1").arg(pid);
}

} // namespace

QString SingleInstance::waitingLine(const QString& dataFolder, const InstanceLock::Holder& holder) {
    const QString stage = holder.stage == InstanceLock::Stage::quitting ? QStringLiteral("quitting") : QStringLiteral("starting");
    if (holder.pid <= 0)
        return QStringLiteral("Kestravine is waiting for its instance for %1, which is still %2.").arg(dataFolder, stage);
    return QStringLiteral("Kestravine is waiting for its instance for %1 (process %2), which is still %3. ")
               .arg(dataFolder, QString::number(holder.pid), stage)
        + endItWith(holder.pid);
}

QString SingleInstance::unansweredLine(const QString& dataFolder, const std::optional<InstanceLock::Holder>& holder,
                                       bool reachable) {
    if (!holder || holder->pid <= 0) return QStringLiteral("Kestravine is already running for %1.").arg(dataFolder);
    const QString pid = QString::number(holder->pid);
    if (!reachable) return QStringLiteral("Kestravine is already running for %1 (process %2).").arg(dataFolder, pid);
    return QStringLiteral("Kestravine is already running for %1 (process %2), which does not answer. ").arg(dataFolder, pid)
        + endItWith(holder->pid);
}

SingleInstance::Claim SingleInstance::tryLock() {
    heldLockFile_.clear();
    lock_.release();
    runtimeLock_.release();
    // A lock file that cannot be made in the runtime folder leaves the data folder's lock alone to it.
    if (!runtimeLockFile_.isEmpty() && runtimeLock_.acquireFile(runtimeLockFile_) == InstanceLock::Result::held) {
        heldLockFile_ = runtimeLockFile_;
        return Claim::held;
    }
    switch (lock_.acquire(dataFolder_)) {
    case InstanceLock::Result::acquired:
        return Claim::acquired;
    case InstanceLock::Result::held:
        runtimeLock_.release();
        heldLockFile_ = dataFolder_ + QLatin1Char('/') + QLatin1String(InstanceLock::kFileName);
        return Claim::held;
    case InstanceLock::Result::folderUnusable:
        return runtimeLock_.isHeld() ? Claim::acquired : Claim::unlocked;
    case InstanceLock::Result::failed:
        break;
    }
    runtimeLock_.release();
    return Claim::failed;
}

std::optional<InstanceLock::Holder> SingleInstance::busyHolder(bool quittingOnly) const {
    if (heldLockFile_.isEmpty()) return std::nullopt;
    const std::optional<InstanceLock::Holder> holder = InstanceLock::holderOf(heldLockFile_, false);
    if (!holder || !holder->stage) return std::nullopt;
    if (*holder->stage == InstanceLock::Stage::quitting || (!quittingOnly && *holder->stage == InstanceLock::Stage::starting))
        return holder;
    return std::nullopt;
}

void SingleInstance::startHere() {
    if (lock_.isHeld()) {
        for (const QString& file : std::as_const(ownFiles_)) {
            const QFileInfo info(file);
            removeStaleTemporaries(info.absolutePath(), {info.fileName()});
        }
    }
    openChannel();
}

void SingleInstance::started() {
    lock_.setStage(InstanceLock::Stage::running);
    runtimeLock_.setStage(InstanceLock::Stage::running);
}

void SingleInstance::quitting() {
    // Written first: a launch waiting on the channel sees it close and must find out why.
    lock_.setStage(InstanceLock::Stage::quitting);
    runtimeLock_.setStage(InstanceLock::Stage::quitting);
    channel_.close();
}

void SingleInstance::openChannel() {
    if (!address_.isEmpty() && channel_.listen(address_)) return;
    say(address_.isEmpty()
            ? QStringLiteral("Kestravine: no private runtime folder, so a second launch cannot reach this one.")
            : QStringLiteral("Kestravine: the reopen channel could not be opened, so a second launch cannot reach "
                             "this one."));
}

} // namespace kv

#include "shell/SingleInstance.h"

#include "platform/linux/OwnerOnlyFiles.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

void say(const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); }

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QString runtimeFolder, QStringList ownFiles, Scheduler& scheduler)
    : dataFolder_(std::move(dataFolder)), runtimeFolder_(std::move(runtimeFolder)), ownFiles_(std::move(ownFiles)),
      channel_(scheduler) {}

std::optional<int> SingleInstance::claim() {
    const QByteArray address = runtimeFolder_.isEmpty()
                                 ? QByteArray()
                                 : ReopenChannel::address(ReopenChannel::socketPath(runtimeFolder_, dataFolder_));
    switch (lock_.acquire(dataFolder_)) {
    case InstanceLock::Result::acquired:
        for (const QString& file : std::as_const(ownFiles_)) {
            const QFileInfo info(file);
            removeStaleTemporaries(info.absolutePath(), {info.fileName()});
        }
        openChannel(address);
        return std::nullopt;
    case InstanceLock::Result::held:
        if (handOver(address)) return 0;
        say(QStringLiteral("Kestravine is already running for %1.").arg(dataFolder_));
        return 1;
    case InstanceLock::Result::folderUnusable:
        // The history store finds the folder unusable as well and writes nothing: instances cannot
        // overwrite each other's history, and a running one is still asked first.
        if (!address.isEmpty() && ReopenChannel::sendReopen(address)) return 0;
        openChannel(address);
        return std::nullopt;
    case InstanceLock::Result::failed:
        break;
    }
    say(QStringLiteral("Kestravine cannot lock its data folder %1.").arg(dataFolder_));
    return 1;
}

bool SingleInstance::handOver(const QByteArray& address) {
    if (address.isEmpty()) return false;
    // The running instance opens its channel just after it takes the lock, so a refused connection
    // may only mean it is still starting: try again until the time is up.
    const QDeadlineTimer deadline(kHandOverMs);
    for (;;) {
        if (ReopenChannel::sendReopen(address, int(std::max<qint64>(deadline.remainingTime(), 1)))) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
}

void SingleInstance::openChannel(const QByteArray& address) {
    if (!address.isEmpty() && channel_.listen(address)) return;
    say(address.isEmpty()
            ? QStringLiteral("Kestravine: no private runtime folder, so a second launch cannot reach this one.")
            : QStringLiteral("Kestravine: the reopen channel could not be opened, so a second launch cannot reach "
                             "this one."));
}

} // namespace kv

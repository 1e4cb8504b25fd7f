#include "sources/SensorLogMonitor.h"

#include "platform/ProcessReaper.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kv {

namespace {
constexpr double kFirstRetryDelay = 2.0;
constexpr double kLongestRetryDelay = 60.0;
constexpr qsizetype kReadSize = 65536;
} // namespace

QStringList SensorLogMonitor::arguments() {
    return {QStringLiteral("stream"),
            QStringLiteral("--style"),
            QStringLiteral("ndjson"),
            QStringLiteral("--level"),
            QStringLiteral("default"),
            QStringLiteral("--predicate"),
            QStringLiteral("process == \"ControlCenter\" AND eventMessage CONTAINS \"activity attributions changed\"")};
}

SensorLogMonitor::SensorLogMonitor(QString executable, Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent), executable_(std::move(executable)), clock_(clock), scheduler_(scheduler),
      retry_(&scheduler), generation_(QUuid::createUuid()) {}

SensorLogMonitor::~SensorLogMonitor() {
    onSnapshot = nullptr;
    onDisconnect = nullptr;
    retry_.cancel();
    releaseProcess();
}

void SensorLogMonitor::start() {
    if (child_.pid > 0) return;
    retry_.cancel();
    generation_ = QUuid::createUuid();
    const QUuid g = generation_;

    // Our own pipe, so that the end of output is noticed while the tool lives.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        qWarning("Kestravine: couldn't start log stream: %s", std::strerror(errno));
        disconnected(g);
        return;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    int error = 0;
    const std::optional<SpawnedChild> child = spawnInOwnGroup(executable_, arguments(), pipeFds[1], error);
    ::close(pipeFds[1]);
    if (!child) {
        ::close(pipeFds[0]);
        qWarning("Kestravine: couldn't start log stream: %s", std::strerror(error));
        disconnected(g);
        return;
    }
    child_ = *child;
    output_ = pipeFds[0];
    outputNotifier_ = new QSocketNotifier(output_, QSocketNotifier::Read, this);
    connect(outputNotifier_, &QSocketNotifier::activated, this, [this, g] { readOutput(g); });
    exitNotifier_ = new QSocketNotifier(child_.pidfd, QSocketNotifier::Read, this);
    connect(exitNotifier_, &QSocketNotifier::activated, this, [this, g] { exited(g); });
}

void SensorLogMonitor::stop() {
    retry_.cancel();
    releaseProcess();
    retryDelay_ = kFirstRetryDelay;
}

void SensorLogMonitor::releaseProcess() {
    generation_ = QUuid::createUuid(); // whatever is still in flight for the old process is now stale
    buffer_.clear();
    for (QSocketNotifier** n : {&outputNotifier_, &exitNotifier_}) {
        if (!*n) continue;
        (*n)->setEnabled(false);
        std::exchange(*n, nullptr)->deleteLater(); // we may be inside its signal
    }
    if (output_ >= 0) ::close(std::exchange(output_, -1));
    // The tool's group goes with it: helpers it left behind would otherwise live on. The tool is ended
    // here and now, not by a later timer: after a stop the event loop may never run again (quitting).
    if (child_.pid > 0) ProcessReaper::endGroup(std::exchange(child_, SpawnedChild{}), stopGrace_);
}

void SensorLogMonitor::readOutput(const QUuid& g) {
    if (generation_ != g || output_ < 0) return;
    QByteArray chunk(kReadSize, Qt::Uninitialized);
    ssize_t n;
    while ((n = ::read(output_, chunk.data(), static_cast<size_t>(chunk.size()))) < 0 && errno == EINTR) {
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        disconnected(g);
        return;
    }
    chunk.truncate(n);
    consume(chunk);
}

void SensorLogMonitor::exited(const QUuid& g) {
    if (generation_ != g) return;
    // What the tool wrote before it ended is still read, but only what the pipe holds now: a helper
    // the tool left behind may keep writing for ever.
    int waiting = 0;
    if (::ioctl(output_, FIONREAD, &waiting) != 0) waiting = 0;
    QPointer<SensorLogMonitor> self(this);
    while (waiting > 0 && self && generation_ == g) {
        QByteArray chunk(std::min<qsizetype>(waiting, kReadSize), Qt::Uninitialized);
        const ssize_t n = ::read(output_, chunk.data(), static_cast<size_t>(chunk.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        waiting -= int(n);
        chunk.truncate(n);
        consume(chunk);
    }
    if (self) disconnected(g);
}

void SensorLogMonitor::disconnected(const QUuid& g) {
    if (g != generation_) return; // the process was already released
    releaseProcess();
    const QUuid g2 = generation_;
    QPointer<SensorLogMonitor> self(this);
    if (onDisconnect) onDisconnect();
    // The owner may have stopped, restarted or released the feed from within the callback.
    if (!self || generation_ != g2) return;
    retry_.after(
        seconds(retryDelay_),
        [this, g2] {
            if (generation_ == g2) start();
        },
        this);
    retryDelay_ = std::min(2 * retryDelay_, kLongestRetryDelay);
}

void SensorLogMonitor::consume(QByteArrayView chunk) {
    const QUuid g = generation_;
    QPointer<SensorLogMonitor> self(this);
    const auto outcome = buffer_.consume(chunk, [&](QByteArrayView line) {
        handle(line);
        return self && generation_ == g; // stop at once when a callback released the process
    });
    if (outcome == LineFramer::Outcome::overflowed && onSnapshot) onSnapshot(Snapshot::unavailable(), clock_.now());
}

void SensorLogMonitor::handle(QByteArrayView line) {
    const auto snapshot = snapshotOfLine(line);
    if (!snapshot) return;
    if (snapshot->isActivity()) retryDelay_ = kFirstRetryDelay;
    if (onSnapshot) onSnapshot(*snapshot, clock_.now());
}

} // namespace kv

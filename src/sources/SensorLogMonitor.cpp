#include "sources/SensorLogMonitor.h"

#include "platform/ProcessReaper.h"

#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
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
    if (process_) return;
    retry_.cancel();
    generation_ = QUuid::createUuid();
    const QUuid g = generation_;

    // Our own pipe rather than QProcess's, so that the end of output is noticed while the tool lives.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        qWarning("Kestravine: couldn't start log stream: %s", std::strerror(errno));
        disconnected(g);
        return;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    const int writeEnd = pipeFds[1];

    // No parent: once released, the process belongs to the reaper until its exit is collected.
    auto* p = new QProcess;
    p->setProgram(executable_);
    p->setArguments(arguments());
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice()); // replaced by the pipe in the child
    p->setStandardErrorFile(QProcess::nullDevice());
    p->setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    processConnections_ = {connect(p, &QProcess::finished, this, [this, g] { readOutput(g, true); })};
    p->start(QIODevice::ReadOnly);
    const bool started = p->waitForStarted();
    ::close(writeEnd);
    process_ = p;
    output_ = pipeFds[0];
    if (!started) {
        qWarning("Kestravine: couldn't start log stream: %s", qUtf8Printable(p->errorString()));
        disconnected(g); // releases the process and the pipe
        return;
    }
    outputNotifier_ = new QSocketNotifier(output_, QSocketNotifier::Read, this);
    connect(outputNotifier_, &QSocketNotifier::activated, this, [this, g] { readOutput(g, false); });
}

void SensorLogMonitor::stop() {
    retry_.cancel();
    releaseProcess();
    retryDelay_ = kFirstRetryDelay;
}

void SensorLogMonitor::releaseProcess() {
    generation_ = QUuid::createUuid(); // whatever is still in flight for the old process is now stale
    buffer_.clear();
    if (outputNotifier_) {
        outputNotifier_->setEnabled(false);
        outputNotifier_->deleteLater(); // we may be inside its signal
        outputNotifier_ = nullptr;
    }
    if (output_ >= 0) ::close(std::exchange(output_, -1));
    for (const auto& c : std::as_const(processConnections_)) disconnect(c);
    processConnections_.clear();
    if (process_) ProcessReaper::release(std::exchange(process_, nullptr));
}

void SensorLogMonitor::readOutput(const QUuid& g, bool drain) {
    // After an exit, what the tool wrote before it ended is still read, then the exit is reported.
    QPointer<SensorLogMonitor> self(this);
    bool ended = false;
    while (self && generation_ == g && output_ >= 0) {
        QByteArray chunk(kReadSize, Qt::Uninitialized);
        const ssize_t n = ::read(output_, chunk.data(), static_cast<size_t>(chunk.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            ended = true;
            break;
        }
        chunk.truncate(n);
        consume(chunk);
        if (!drain) break;
    }
    if (self && (ended || drain)) disconnected(g);
}

void SensorLogMonitor::disconnected(const QUuid& g) {
    if (g != generation_) return; // the process was already released
    releaseProcess();
    const QUuid g2 = generation_;
    QPointer<SensorLogMonitor> self(this);
    if (onDisconnect) onDisconnect();
    // The owner may have stopped, restarted or released the feed from within the callback.
    if (!self || generation_ != g2) return;
    retry_.reset(scheduler_.after(
        seconds(retryDelay_),
        [this, g2] {
            if (generation_ == g2) start();
        },
        this));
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

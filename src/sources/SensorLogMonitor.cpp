#include "sources/SensorLogMonitor.h"

#include "platform/ProcessReaper.h"

#include <QPointer>
#include <QProcess>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace kv {

namespace {
constexpr double kFirstRetryDelay = 2.0;
constexpr double kLongestRetryDelay = 60.0;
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

    // No parent: once released, the process belongs to the reaper until its exit is collected.
    auto* p = new QProcess;
    p->setProgram(executable_);
    p->setArguments(arguments());
    p->setStandardErrorFile(QProcess::nullDevice());
    processConnections_ = {
        connect(p, &QProcess::readyReadStandardOutput, this,
                [this, p, g] {
                    if (generation_ == g) consume(p->readAllStandardOutput());
                }),
        // End of output and exit both arrive for one process; whichever comes first releases it.
        connect(p, &QProcess::readChannelFinished, this, [this, g] { disconnected(g); }),
        connect(p, &QProcess::finished, this, [this, g] { disconnected(g); }),
    };
    p->start(QIODevice::ReadOnly);
    if (!p->waitForStarted()) {
        const QString reason = p->errorString();
        for (const auto& c : std::as_const(processConnections_)) disconnect(c);
        processConnections_.clear();
        ProcessReaper::release(p, scheduler_);
        qWarning("Kestravine: couldn't start log stream: %s", qUtf8Printable(reason));
        disconnected(g);
        return;
    }
    process_ = p;
}

void SensorLogMonitor::stop() {
    retry_.cancel();
    releaseProcess();
    retryDelay_ = kFirstRetryDelay;
}

void SensorLogMonitor::releaseProcess() {
    generation_ = QUuid::createUuid(); // whatever is still in flight for the old process is now stale
    buffer_.clear();
    for (const auto& c : std::as_const(processConnections_)) disconnect(c);
    processConnections_.clear();
    if (process_) ProcessReaper::release(std::exchange(process_, nullptr), scheduler_);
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

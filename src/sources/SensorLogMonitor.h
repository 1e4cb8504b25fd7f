#pragma once
// The sensor feed: runs the system log tool, frames its newline-delimited JSON output and turns each
// "activity attributions changed" message into a snapshot of which apps use which sensors.
#include "records/Sensor.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/ExecutableFolder.h"
#include "platform/Scheduler.h"
#include "platform/SpawnedChild.h"
#include "sources/LineFramer.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace kv {

class SensorLogMonitor final : public QObject {
    Q_OBJECT
public:
    // One sensor used by one app.
    struct Key {
        Sensor sensor = Sensor::mic;
        // The app's bundle identifier exactly as the message gives it; for location it may also be
        // "System Services".
        QString bundleID;

        // The text form: sensor raw value, "|", bundle identifier. The identity of a live use.
        QString id() const;

        // Same sensor and canonically equivalent identifiers (compared in NFC).
        friend bool operator==(const Key& a, const Key& b);
        // Order of the text forms by code point (of their NFC forms).
        friend bool operator<(const Key& a, const Key& b);
    };

    // The complete current set of uses, or the statement that it could not be read.
    class Snapshot {
    public:
        enum class Kind { activity, unavailable };

        static Snapshot activity(QSet<Key> keys = {}) { return Snapshot(Kind::activity, std::move(keys)); }
        static Snapshot unavailable() { return Snapshot(Kind::unavailable, {}); }

        Kind kind() const { return kind_; }
        bool isActivity() const { return kind_ == Kind::activity; }
        // The uses of an `activity` snapshot; empty for `unavailable`.
        const QSet<Key>& keys() const { return keys_; }
        // The same keys in the order of their text forms (by code point).
        QList<Key> orderedKeys() const;

        friend bool operator==(const Snapshot& a, const Snapshot& b) {
            return a.kind_ == b.kind_ && a.keys_ == b.keys_;
        }

    private:
        Snapshot(Kind k, QSet<Key> keys) : kind_(k), keys_(std::move(keys)) {}
        Kind kind_;
        QSet<Key> keys_;
    };

    // Reads one attribution message ("Active activity attributions changed to [...]"). Pure; anything
    // malformed yields `unavailable`.
    static Snapshot parse(const QString& message);

    // What one line of the tool's output says: a snapshot for an attribution message, nothing for any
    // other line (not a JSON object, no string "eventMessage", or a message of another kind).
    static std::optional<Snapshot> snapshotOfLine(QByteArrayView line);

    // The executable and its fixed arguments.
    static QStringList arguments();
    static constexpr qsizetype kMaxBufferedBytes = 262144;

    explicit SensorLogMonitor(QString executable = besideExecutable(QStringLiteral(KV_LOG_TOOL)), Clock& clock = Clock::system(),
                              Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
    // Ends a running tool as stop() does; nothing is reported.
    ~SensorLogMonitor() override;

    // How long a tool asked to end may take before it is killed; stopping waits that long at most.
    static constexpr Micros kStopGrace = Micros(2'000'000);
    // Another grace (tests).
    void setStopGrace(Micros grace) { stopGrace_ = grace; }

    // Starts the tool unless one runs; a pending restart is cancelled and the tool starts at once.
    void start();
    // Stops the tool and forgets any pending restart. Never calls `onDisconnect`.
    void stop();

    // Every snapshot, with the time it was handled. Called on the main thread.
    std::function<void(const Snapshot&, Date)> onSnapshot;
    // Once per ended or failed process, before the restart is scheduled. Called on the main thread.
    std::function<void()> onDisconnect;

    bool isRunning() const { return child_.pid > 0; }
    bool isRestartPending() const { return retry_.isActive(); }
    // Delay before the next restart, in seconds.
    double retryDelay() const { return retryDelay_; }

private:
    void disconnected(const QUuid& g);
    // Reads one chunk of what the tool wrote; reports the end of output.
    void readOutput(const QUuid& g);
    // After the tool's exit: reads what the pipe holds at that moment, then reports the disconnect.
    void exited(const QUuid& g);
    void consume(QByteArrayView chunk);
    void handle(QByteArrayView line);
    void releaseProcess();

    QString executable_;
    Clock& clock_;
    Scheduler& scheduler_;
    SpawnedChild child_; // the running tool (pid 0 when none)
    int output_ = -1;    // read end of the pipe on the tool's standard output
    QSocketNotifier* outputNotifier_ = nullptr;
    QSocketNotifier* exitNotifier_ = nullptr; // on the tool's pidfd
    LineFramer buffer_{kMaxBufferedBytes};
    ScopedTimer retry_;
    QUuid generation_;
    double retryDelay_ = 2.0;
    Micros stopGrace_ = kStopGrace;
};

size_t qHash(const SensorLogMonitor::Key& key, size_t seed = 0);

} // namespace kv

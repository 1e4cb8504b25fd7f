#pragma once
// Watches one folder tree for saved screenshots and possible screen recordings. The file events,
// the batch worker, discovery and access probes run on the monitor's own serial thread; results
// come back to the main thread and are dropped when they belong to an earlier start.
#include "records/WatchEvent.h"
#include "platform/Clock.h"
#include "platform/FileEventSource.h"
#include "records/CaptureFile.h"
#include "sources/CaptureNameRule.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

class CaptureMonitorQueue;

class CaptureFileMonitor final : public QObject {
    Q_OBJECT
public:
    enum class Access { unchecked, readable, inaccessible, missing };
    struct Problem {
        enum Kind { rootMoved, dropped, scanLimit, watchLimit };
        Problem(Kind k, std::size_t unwatched = 0, QString setting = {})
            : kind(k), unwatchedFolders(unwatched), limitSetting(std::move(setting)) {}
        Kind kind;
        // With `watchLimit`: the folders left unwatched, and the setting of the limit, where known.
        std::size_t unwatchedFolders = 0;
        QString limitSetting;
        bool operator==(const Problem&) const = default;
    };
    using AccessMap = QMap<QString, Access>;
    // The only way results leave the monitor thread: records, folder states, the batch's problem.
    using Deliver = std::function<void(QList<CaptureFile>, AccessMap, std::optional<Problem>)>;
    using SourceFactory = std::function<std::unique_ptr<FileEventSource>()>;

    // `latency` is how long file events are gathered before a batch is handled.
    explicit CaptureFileMonitor(const Clock& clock = Clock::system(), Micros latency = kv::seconds(0.75),
                                SourceFactory sources = &FileEventSource::create, QObject* parent = nullptr);
    ~CaptureFileMonitor() override;

    std::function<void(const QList<CaptureFile>&)> onEvents;
    std::function<void(const QString&, Access)> onAccess;
    std::function<void(Problem)> onProblem;

    // Watches the folder at `root` (a file URL or a local path); `recentHistory` holds recent capture
    // events, newest first. True when watching runs. Ends any earlier watch first.
    bool start(const QUrl& root, const QList<WatchEvent>& recentHistory);
    void stop();
    // Probes one folder on the monitor thread and reports it through `onAccess`.
    void checkAccess(const QString& path);

    // The desktop tools' names a watch takes captures by: by default those installed for the user's
    // languages, looked up once here, on the thread that makes the monitor. Used from the next start.
    void setCaptureNames(const DesktopCaptureNames& names) { names_ = CaptureNameRule(names); }

    bool isRunning() const { return running_; }
    QUuid generation() const { return generation_; }

private:
    void deliver(QUuid generation, const QList<CaptureFile>& files, const AccessMap& access,
                 std::optional<Problem> problem);
    void endSession();
    // Starts the monitor thread when it does not run yet; false when it cannot run now.
    bool ensureThread();

    const Clock& clock_;
    Micros latency_;
    SourceFactory sources_;
    CaptureNameRule names_;
    QThread thread_;
    CaptureMonitorQueue* queue_ = nullptr; // lives on thread_
    QUuid generation_;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> interrupt_; // raised when the running watch becomes stale
};

// The display texts.
QString toString(CaptureFileMonitor::Access a);
QString toString(CaptureFileMonitor::Problem p);

} // namespace kv

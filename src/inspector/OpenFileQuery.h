#pragma once
// Runs lsof once for the current user's own processes and returns what it wrote to its standard
// output, bounded in time (a watchdog) and in size. The only place that starts lsof: callers add
// their selection and output-format arguments after a fixed prefix.
//
// `run` blocks while the child runs: call it from a background worker, never the main thread.
#include "platform/Date.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class Clock;

class OpenFileQuery {
public:
    enum class Failure {
        launch,   // the tool could not be started
        read,     // reading its output failed
        tooLarge, // the output grew past the cap
        badExit,  // exit status 2 or more, a reported error, or killed (the watchdog included)
    };

    struct Result {
        QByteArray bytes; // empty on failure
        std::optional<Failure> failure;
        bool ok() const { return !failure; }
    };

    static constexpr Micros kWatchdog = Micros(5'000'000);
    static constexpr Micros kKillGrace = Micros(1'000'000);
    static constexpr qsizetype kOutputCap = 2'097'152;
    static constexpr qsizetype kReadSize = 32'768;
    static constexpr qsizetype kErrorKeep = 4'096;
    // Longest the reading thread waits before looking at the watchdog's deadline again.
    static constexpr int kPollMs = 50;

    // `clock` must outlive every run; its uptime may be read from the worker thread.
    explicit OpenFileQuery(QString tool = QStringLiteral(KV_LSOF_TOOL));
    OpenFileQuery(QString tool, const Clock& clock, Micros watchdog = kWatchdog, Micros killGrace = kKillGrace,
                  qsizetype cap = kOutputCap);

    // The arguments every run starts with: numeric hosts, ports and users, no portmapper, full command
    // names, and only this user's processes.
    static QStringList fixedArguments();

    Result run(const QStringList& arguments) const;

    const QString& tool() const { return tool_; }

private:
    QString tool_;
    const Clock& clock_;
    Micros watchdog_;
    Micros killGrace_;
    qsizetype cap_;
};

// Whether lsof's standard error reports a failure of its own ("lsof: ..." other than a warning).
// lsof exits with 1 both when nothing matched and for such failures (an unknown option, a path it
// could not stat); only the second is an error.
bool lsofReportedError(const QByteArray& standardError);

} // namespace kv

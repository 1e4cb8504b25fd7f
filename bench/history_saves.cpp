// The history's saves over a measured run of real time: a store loaded with 1 000 000 entries gets one
// new microphone use a second (the last one ends as the next begins) for a minute, on the real clock
// and the real event loop, with real writes to a temporary folder. Reported per minute: the bytes the
// process wrote, the saves that reached the disk, the writer thread's processor time; how far the file
// on disk is behind the history at the end of the minute (the age of the newest use it holds); and
// then how long quitting waits for the history to be written (the quit's own full save included).
//
// KV_SAVES_SECONDS changes the length of the run (60 by default) and KV_SAVES_ENTRIES the size of the
// history; the figures are scaled to one minute whatever the length.
#include "BenchApplication.h"
#include "HistoryFolder.h"
#include "MixedHistory.h"

#include "core/EventStore.h"
#include "platform/Clock.h"
#include "platform/QtScheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include <unistd.h>

namespace {

using namespace kv;
using SteadyClock = std::chrono::steady_clock;

using bench::ensureCoreApplication;

int fromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Bytes this process has handed to write calls so far.
double bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toDouble();
    return 0;
}

// Processor seconds of the writer thread, found by the name it gives itself.
double writerSeconds() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("app.kestravine")) continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QByteArray text = stat.readAll();
        // Fields after the name in parentheses: state is field 3, utime 14, stime 15.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13) return 0;
        return (f[11].toDouble() + f[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// The start of the newest entry in the history file at `path`: the file lists the newest first.
std::optional<Date> newestSaved(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(4096);
    const qsizetype at = head.indexOf("\"start\":\"");
    if (at < 0) return std::nullopt;
    const qsizetype from = at + 9, to = head.indexOf('"', from);
    const QDateTime start = QDateTime::fromString(QString::fromLatin1(head.mid(from, to - from)), Qt::ISODate);
    if (!start.isValid()) return std::nullopt;
    return Date(std::chrono::milliseconds(start.toMSecsSinceEpoch()));
}

void BM_SavesAtOneUseASecond(benchmark::State& state) {
    ensureCoreApplication();
    const int entries = fromEnvironment("KV_SAVES_ENTRIES", int(state.range(0)));
    const int runSeconds = fromEnvironment("KV_SAVES_SECONDS", 60);
    Clock& clock = Clock::system();
    const bench::HistoryFolder dir(bench::mixedHistory(entries, clock.now()));
    const double fileBytes = double(QFileInfo(dir.historyFile()).size());

    for (auto _ : state) {
        QtScheduler scheduler;
        EventStore store(dir.path(), clock, scheduler);
        int saves = 0;
        QObject::connect(&store, &EventStore::storageNoticeChanged, [&] { ++saves; });

        std::optional<QUuid> live;
        const auto oneUse = [&] {
            const Date now = clock.now();
            if (live) store.endEvent(*live, now, false);
            const WatchEvent e = bench::liveUse(Sensor::mic, QStringLiteral("Recorder"), now);
            store.insert(e);
            live = e.id;
        };
        const double bytesBefore = bytesWritten();
        const auto began = SteadyClock::now();
        QTimer uses;
        uses.setTimerType(Qt::PreciseTimer);
        QObject::connect(&uses, &QTimer::timeout, oneUse);
        oneUse();
        uses.start(1000);
        QEventLoop loop;
        QTimer::singleShot(runSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        uses.stop();
        const double minutes = std::chrono::duration<double>(SteadyClock::now() - began).count() / 60.0;
        const double writer = writerSeconds();
        const double bytes = bytesWritten() - bytesBefore;
        const int savesBeforeQuit = saves;
        const std::optional<Date> saved = newestSaved(dir.historyFile());
        const double behind = saved ? std::chrono::duration<double>(clock.now() - *saved).count() : -1;

        // Quitting: the last use ends and everything is written before the process may go.
        const auto quitBegan = SteadyClock::now();
        store.endEvent(*live, clock.now(), true);
        store.flush(true);
        const double quit = std::chrono::duration<double>(SteadyClock::now() - quitBegan).count();
        state.SetIterationTime(quit);

        state.counters["file_MB"] = fileBytes / 1e6;
        state.counters["written_MB_per_min"] = bytes / 1e6 / minutes;
        state.counters["saves_per_min"] = savesBeforeQuit / minutes;
        state.counters["writer_cpu_s_per_min"] = writer / minutes;
        state.counters["disk_behind_s"] = behind;
        state.counters["quit_s"] = quit;
    }
}
BENCHMARK(BM_SavesAtOneUseASecond)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

#pragma once
// Small helpers shared by the history tests: entries with whole-second dates, files with given
// bytes and modes, the text of a save, and bounded waiting for the writer thread's reports.
#include "core/EventStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace kv::test {

// 2025-03-14T09:26:53Z, where ManualClock starts.
inline Date baseDate() { return Date(std::chrono::seconds(1741944413)); }
inline Date at(double secondsFromBase) { return baseDate() + seconds(secondsFromBase); }

// A finished device event starting `startOffset` seconds after the base date.
inline WatchEvent deviceEvent(double startOffset, const QString& title = QStringLiteral("Lid opened")) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.device = DeviceKind::lid;
    e.title = title;
    e.start = at(startOffset);
    e.end = e.start;
    e.whileAway = true;
    return e;
}

// The text a save writes for `events`, collected part by part; `parts` counts the parts.
inline QByteArray savedText(const QList<WatchEvent>& events, int* parts = nullptr) {
    QByteArray text;
    const bool ok = HistoryFiles::writeEvents(events, [&](QByteArrayView part) {
        text += part;
        if (parts) ++*parts;
        return true;
    });
    return ok ? text : QByteArray();
}

// A live sensor session (no end).
inline WatchEvent liveSession(double startOffset, const QString& bundleID = QStringLiteral("com.example.app")) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = Sensor::mic;
    e.bundleID = bundleID;
    e.appName = QStringLiteral("Example");
    e.start = at(startOffset);
    return e;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes, mode_t mode = 0600) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Counts the writer's reports: each one sets the storage notice.
class SaveReports {
public:
    explicit SaveReports(EventStore& store) : spy_(&store, &EventStore::storageNoticeChanged) {}
    int count() const { return int(spy_.count()); }
    // Waits until `n` reports in all have arrived.
    bool waitFor(int n) { return QTest::qWaitFor([&] { return spy_.count() >= n; }, 10'000); }

private:
    QSignalSpy spy_;
};

} // namespace kv::test

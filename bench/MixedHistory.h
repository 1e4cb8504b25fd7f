#pragma once
// What the history benchmarks measure against: a clock that stands still and a store of mixed
// events spread over the 90 days before it.
#include "platform/Clock.h"
#include "records/WatchEvent.h"

#include <QList>
#include <QUuid>

namespace kv::bench {

class FixedClock final : public Clock {
public:
    explicit FixedClock(Date d) : d_(d) {}
    Date now() const override { return d_; }
    Uptime uptime() const override { return Uptime(0); }

private:
    Date d_;
};

// A use of `sensor` by the app `name` (bundle "com.example.<name>") from `start` on, not yet ended.
inline WatchEvent liveUse(Sensor sensor, const QString& name, Date start) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = sensor;
    e.bundleID = QStringLiteral("com.example.") + name;
    e.appName = name;
    e.start = start;
    return e;
}

// `n` events, latest start first, over the `span` seconds (90 days unless told) before `now`: a
// capture file in every fifth (screenshots and recordings), device events while away in every fifth,
// and the rest sensor uses of 40 apps, some through a helper, a few interrupted, still live or first
// uses.
inline QList<WatchEvent> mixedHistory(int n, Date now, std::int64_t span = 90LL * 86'400) {
    using std::chrono::seconds;
    QList<WatchEvent> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = now - seconds(span * i / n + 1);
        e.end = e.start + seconds(i % 600);
        switch (i % 10) {
        case 0:
        case 1: {
            e.device = i % 20 == 0 ? DeviceKind::screenshot : DeviceKind::screenRecordingFile;
            e.title = QStringLiteral("Screenshot saved");
            e.detail = QStringLiteral("Desktop");
            CaptureFile f;
            f.path = QStringLiteral("/home/me/Desktop/Screenshot %1.png").arg(i);
            f.fileType = QStringLiteral("public.png");
            f.byteCount = 100'000 + i;
            f.evidence = CaptureFile::kTagEvidence;
            f.createdAt = e.start;
            e.captureFile = f;
            break;
        }
        case 2:
        case 3:
            e.device = i % 3 ? DeviceKind::keyboard : DeviceKind::lid;
            e.title = QStringLiteral("Keyboard used");
            e.detail = QStringLiteral("Built-in Keyboard \u00B7 14 keys");
            e.whileAway = true;
            break;
        default:
            e.sensor = kAllSensors[std::size_t(i % 4)];
            e.bundleID = QStringLiteral("com.example.App%1").arg(i % 40);
            e.appName = QStringLiteral("Example App %1").arg(i % 40);
            if (i % 7 == 0) e.detail = QStringLiteral("Via Helper %1").arg(i % 13);
            if (i % 50 == 0) e.interrupted = true;
            if (i % 300 == 0) e.end.reset();
            e.firstTime = i % 97 == 0;
        }
        out.append(std::move(e));
    }
    return out;
}

// `n` events, latest start first, 37 s apart before 2025-03-14T09:26:53Z, as the file benchmarks
// have always measured them: sensor uses of 40 apps, keyboard events while away, and a screenshot
// in every tenth.
inline QList<WatchEvent> busyHistory(int n) {
    QList<WatchEvent> out;
    out.reserve(n);
    const Date base(std::chrono::seconds(1'741'944'413));
    for (int i = 0; i < n; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.start = base - std::chrono::seconds(37LL * i);
        e.end = e.start + std::chrono::seconds(i % 300);
        if (i % 10 == 9) {
            e.device = DeviceKind::screenshot;
            e.title = QStringLiteral("Screenshot saved");
            e.detail = QStringLiteral("Desktop");
            CaptureFile f;
            f.path = QStringLiteral("/home/me/Desktop/Screenshot %1.png").arg(i);
            f.createdAt = e.start;
            f.modifiedAt = e.start;
            f.fileType = QStringLiteral("public.png");
            f.byteCount = 123456 + i;
            f.evidence = CaptureFile::kTagEvidence;
            e.captureFile = f;
        } else if (i % 3 == 0) {
            e.device = DeviceKind::keyboard;
            e.title = QStringLiteral("Keyboard used");
            e.detail = QStringLiteral("Built-in Keyboard · 14 keys");
            e.whileAway = true;
        } else {
            e.sensor = kAllSensors[std::size_t(i % 4)];
            e.bundleID = QStringLiteral("com.example.app%1").arg(i % 40);
            e.appName = QStringLiteral("Example App %1").arg(i % 40);
            e.firstTime = i % 97 == 0;
        }
        out.append(std::move(e));
    }
    return out;
}

} // namespace kv::bench

#pragma once
// A History window over a real history store in a temporary folder and an activity model built from
// doubles, with a save panel, a file manager and a process table of the test's own. Dates read in
// English in UTC, and "now" is the manual clock's.
#include "core/FakeProcessTable.h"
#include "core/ModelFakes.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/AppInfo.h"
#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "core/HistoryFiles.h"
#include "history/HistoryView.h"
#include "history/SavePanel.h"
#include "platform/DefaultsStore.h"
#include "platform/FileViewer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

// Answers each question with the next queued answer (nothing queued: cancelled), at once or when told.
class FakeSavePanel final : public SavePanel {
public:
    void ask(QWidget*, const QString& proposedName, const QString& typeName, const QString& suffix, Done done) override {
        asked.append(proposedName + u'|' + typeName + u'|' + suffix);
        std::optional<QString> answer;
        if (!answers.isEmpty()) answer = answers.takeFirst();
        done(answer);
    }
    QList<std::optional<QString>> answers;
    QStringList asked;
};

class FakeFileViewer final : public FileViewer {
public:
    void showItem(const QUrl& url) override { shown.append(url); }
    QList<QUrl> shown;
};

class HistoryViewFixture : public ::testing::Test {
public:
    // 2025-03-14 09:26:53 UTC, a Friday.
    static Date at(int day, int hour, int minute, int second = 0) {
        const QDateTime dt(QDate(2025, 3, day), QTime(hour, minute, second), QTimeZone::utc());
        return Date(std::chrono::milliseconds(dt.toMSecsSinceEpoch()));
    }

    HistoryViewFixture()
        : clock(at(14, 9, 26, 53)), sched(clock), settings(defaults),
          store(std::make_unique<EventStore>(dir.path() + QStringLiteral("/data"), clock, sched)) {
        makeModel();
    }

    ~HistoryViewFixture() override {
        view.reset();
        model.reset();
        AppInfo::setProcessTable(nullptr);
        QCoreApplication::processEvents();
    }

    void makeModel() {
        FakeParts fakes(log, defaults, clock, sched);
        AppModel::Parts parts = std::move(fakes.parts);
        parts.processes = &processes;
        parts.appName = [](const QString& id) { return id; };
        model = std::make_unique<AppModel>(settings, *store, std::move(parts));
    }

    // Starts again from a history file holding `events` (newest first), as a store finds it at start.
    void seed(const QList<WatchEvent>& events) {
        view.reset();
        model.reset();
        store.reset();
        const QString folder = dir.path() + QStringLiteral("/data");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(folder + u'/' + QLatin1String(HistoryFiles::kEventsName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HistoryFiles::encodeEvents(events));
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        store = std::make_unique<EventStore>(folder, clock, sched);
        ASSERT_EQ(store->events().size(), events.size());
        makeModel();
    }

    HistoryView::Ports ports() {
        HistoryView::Ports p;
        p.savePanel = &panel;
        p.fileViewer = &viewer;
        p.context = Fmt::Context{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
        p.scheduler = &sched;
        return p;
    }

    HistoryView& open(QSize size = HistoryView::kIdealSize) {
        view = std::make_unique<HistoryView>(*model, *store, settings, nullptr, ports());
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }

    // Lets the search text rest long enough for the list to follow it.
    void settle() { sched.advance(HistoryView::kSearchSettle); }

    // A finished sensor session.
    static WatchEvent use(Sensor sensor, const QString& bundleID, Date start, int seconds, const QString& name = {}) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.sensor = sensor;
        e.bundleID = bundleID;
        e.appName = name.isEmpty() ? bundleID : name;
        e.start = start;
        e.end = start + std::chrono::seconds(seconds);
        return e;
    }
    // A device event while away.
    static WatchEvent device(DeviceKind kind, const QString& title, const QString& detail, Date start) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.device = kind;
        e.title = title;
        e.detail = detail;
        e.start = start;
        e.end = start;
        e.whileAway = true;
        return e;
    }
    // A saved capture file.
    static WatchEvent capture(DeviceKind kind, const QString& path, Date start) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.device = kind;
        CaptureFile f;
        f.kind = kind == DeviceKind::screenshot ? CaptureFile::Kind::screenshot : CaptureFile::Kind::recording;
        f.path = path;
        f.createdAt = start;
        f.modifiedAt = start;
        f.fileType = kind == DeviceKind::screenshot ? QStringLiteral("public.png") : QStringLiteral("com.apple.quicktime-movie");
        f.byteCount = kind == DeviceKind::screenshot ? 245'760 : 18'400'000;
        f.evidence = kind == DeviceKind::screenshot ? CaptureFile::kTagEvidence : CaptureFile::kNameEvidence;
        e.title = f.title();
        e.detail = path.section(u'/', -1);
        e.start = start;
        e.end = start;
        e.captureFile = f;
        return e;
    }

    TempDir dir;
    ManualClock clock;
    ManualScheduler sched;
    InMemoryDefaultsStore defaults;
    AppSettings settings;
    std::unique_ptr<EventStore> store;
    CallLog log;
    FakeProcessTable processes;
    std::unique_ptr<AppModel> model;
    FakeSavePanel panel;
    FakeFileViewer viewer;
    std::unique_ptr<HistoryView> view;
};

} // namespace kv::test

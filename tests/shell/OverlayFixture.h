#pragma once
// An activity model over doubles with a real history store in a temporary folder, an alert queue on
// the same virtual time, and helpers to poke the overlay views as a pointer would.
#include "core/ModelFixture.h"

#include "shell/AlertQueue.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QTest>

namespace kv::test {

class OverlayFixture : public ModelFixture {
protected:
    OverlayFixture() {
        model->start();
        model->onAlert = [this](const SensorAlert& a) { queue.push(a); };
        model->openHistory = [this] {
            ++historyOpened;
            itemsWhenHistoryOpened = queue.items().size();
        };
        model->openMain = [this] { ++mainOpened; };
        queue.onChange = [this] { ++queueChanges; };
    }
    ~OverlayFixture() override { flushDeletes(); }

    static SensorAlert capture(CaptureFile::Kind kind, Date date, int count = 1) {
        SensorAlert a;
        a.id = QUuid::createUuid();
        a.date = date;
        a.count = count;
        a.captureKind = kind;
        return a;
    }
    static SensorAlert appAlert(const QString& bundleID, std::vector<Sensor> sensors, Date date, bool first = false) {
        SensorAlert a;
        a.id = QUuid::createUuid();
        a.bundleID = bundleID;
        a.appName = bundleID;
        a.sensors = std::move(sensors);
        a.firstTime = first;
        a.date = date;
        return a;
    }

    static void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    static void enter(QWidget* w, QPoint at) {
        QEnterEvent e(at, w->mapToGlobal(at), w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    // Runs the deletions widgets asked for from their own handlers.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    AlertQueue queue{sched};
    int historyOpened = 0;
    std::size_t itemsWhenHistoryOpened = 0;
    int mainOpened = 0;
    int queueChanges = 0;
};

} // namespace kv::test

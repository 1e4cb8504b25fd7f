// Renders the History window offscreen into KV_SCREENS_DIR: empty, a mixed history under each chip,
// searches, the storage notice, the minimum size, a row's menu, the three alerts and a long history
// scrolled to its middle, and the export's save panel. Fails only when a render fails or comes out at the wrong size, and when the
// light and dark desktops give different pictures.
#include "ScreenCanvas.h"
#include "history/HistoryViewFixture.h"

#include "history/FilterChip.h"
#include "history/HistoryListModel.h"
#include "history/SavePanel.h"
#include "kit/AlertDialog.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include "history/HistoryListView.h"
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::HistoryViewFixture;

// Puts events into the fixture's store, opens the view on them and saves pictures of it. shot()
// draws a widget as it stands, save() writes that to a file, and saveWith() first lays a menu or
// alert over it. Most tests call mixedHistory() and then open(), and drive the view through its
// own chips, search field and buttons before each picture. The ids that mixedHistory() keeps let a
// test find a certain row again.
class HistoryScreens : public HistoryViewFixture {
protected:
    // Runs after each test, also one that an ASSERT ended early, so a dark appearance does not
    // reach the next.
    ~HistoryScreens() override { Theme::setAppearance(Appearance::light); }

    // The window as it looks now.
    QImage shot(QWidget& w) {
        // Delivers pending layout and paint events first, so the picture shows the latest change.
        QCoreApplication::processEvents();
        QImage image = screens::canvas(w.size(), Theme::window());
        w.render(&image);
        return image;
    }

    void save(QWidget& w, const QString& name) { screens::save(shot(w), name, w.size()); }

    // The window with a popup or alert drawn over it at `topLeft` (centred when absent).
    void saveWith(QWidget& w, QWidget& over, const QString& name, std::optional<QPoint> topLeft = std::nullopt) {
        QImage image = shot(w);
        // A menu from menuFor() has not been shown yet, so its style and size must be settled
        // before it can be drawn.
        over.ensurePolished();
        over.adjustSize();
        // Whatever the popup leaves unpainted, such as the area outside round corners, lets the
        // window show through.
        QImage top = screens::canvas(over.size(), Qt::transparent);
        over.render(&top);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            // Centred across, with a third of the spare height above: a 300 × 150 alert on a 900 ×
            // 600 window lands at (300, 150).
            const QPoint at = topLeft.value_or(QPoint((w.width() - over.width()) / 2, (w.height() - over.height()) / 3));
            p.drawImage(at, top);
        }
        screens::save(image, name, w.size());
    }

    void chooseChip(const QString& label) {
        for (FilterChip* c : view->chips())
            if (c->label() == label) c->click();
    }

    int rowOf(const QUuid& id) { return view->listModel().rowOf({false, {}, id}); }

    // Three days of everything a history can hold.
    void mixedHistory() {
        QList<WatchEvent> events;
        WatchEvent live = use(Sensor::camera, "us.zoom.xos", at(14, 9, 20, 5), 0, "Zoom");
        // Without an end the use counts as still running.
        live.end.reset();
        WatchEvent first = use(Sensor::mic, "com.example.Recorder", at(14, 9, 2, 11), 187, "Voice Recorder");
        first.firstTime = true;
        WatchEvent muted = use(Sensor::location, "com.example.Weather", at(14, 8, 40), 4, "Weather");
        muted_ = muted.id;
        WatchEvent shot = capture(DeviceKind::screenshot, "/home/u/Pictures/Screenshot 2025-03-14 at 08.31.02.png", at(14, 8, 31, 2));
        shot_ = shot.id;
        WatchEvent video = capture(DeviceKind::screenRecordingFile, "/home/u/Videos/Screen Recording 2025-03-14.mov", at(14, 8, 10));
        // The file lies in Videos and was in Desktop before, so this is a capture that has been
        // moved.
        video.captureFile->previousPath = "/home/u/Desktop/Screen Recording 2025-03-14.mov";
        WatchEvent screen = use(Sensor::screen, "com.example.Meet", at(14, 7, 50), 1312, "Meet");
        WatchEvent interrupted = use(Sensor::camera, "com.apple.FaceTime", at(13, 22, 15), 0, "FaceTime");
        interrupted.interrupted = true;
        WatchEvent lid = device(DeviceKind::lid, "Lid opened", "Built-in display woke", at(13, 21, 0));
        WatchEvent keys = device(DeviceKind::keyboard, "Keyboard used", "Apple Internal Keyboard", at(13, 20, 59));
        WatchEvent power = device(DeviceKind::powerOut, "Power disconnected", "Battery 76%", at(13, 20, 58));
        WatchEvent usb = device(DeviceKind::usb, "USB drive attached", "SanDisk Ultra \u00B7 64 GB", at(13, 20, 57));
        WatchEvent system = use(Sensor::location, AppInfo::kSystemServices, at(12, 16, 5), 2);
        WatchEvent old = use(Sensor::mic, "com.example.Recorder", at(12, 11, 0), 3605,
                             "A very long application name that will not fit into the row however wide it is");
        old.firstTime = true;
        old.whileAway = true;
        // Newest first, from the 14th back to the 12th. The live use is left out and inserted
        // after seeding.
        events = {first, muted, shot, video, screen, interrupted, lid, keys, power, usb, system, old};
        seed(events);
        // Open events in a history file were cut short by a quit: the live use arrives afterwards.
        store->insert(live);
        // Mutes go by app, so the second one covers both Recorder events, the one on the 14th and
        // the one on the 12th.
        store->mute("com.example.Weather");
        store->mute("com.example.Recorder");
    }

    // Both ids are null until mixedHistory() has run.
    QUuid muted_;
    QUuid shot_;
};

TEST_F(HistoryScreens, EmptyAndMixedUnderEveryChip) {
    // Opened on the empty store first; after mixedHistory() the view is opened again on the full
    // one.
    open();
    save(*view, "history-empty.png");

    mixedHistory();
    open();
    save(*view, "history-all.png");
    // Each label serves twice: "Mic" picks the chip and, in lower case, names
    // history-chip-mic.png.
    for (const char* label : {"Mic", "Camera", "Location", "Screen", "Captures", "Device"}) {
        chooseChip(label);
        save(*view, "history-chip-" + QString::fromLatin1(label).toLower() + ".png");
    }
    // Back to the whole history, or the search would run within the last chip, "Device".
    chooseChip("All");
    view->searchEdit()->setText("rec");
    settle();
    save(*view, "history-search.png");
    view->searchEdit()->setText("nothing like this");
    settle();
    save(*view, "history-search-none.png");
    view->searchEdit()->clear();
    settle();

    // The search was cleared before this, so the narrow picture has the full list in it.
    view->resize(HistoryView::kMinimumSize);
    save(*view, "history-narrow.png");
}

TEST_F(HistoryScreens, LightAndDarkDesktopsLookTheSame) {
    mixedHistory();
    Theme::setAppearance(Appearance::light);
    open();
    const QImage light = shot(*view);
    Theme::setAppearance(Appearance::dark);
    // The same open window is drawn again rather than a new one, so size and scroll position
    // cannot differ. update() asks for the repaint that shot() then delivers.
    view->update();
    const QImage dark = shot(*view);
    EXPECT_EQ(light, dark);
    screens::save(dark, "history-dark-desktop.png", view->size());
}

TEST_F(HistoryScreens, MenusAndAlerts) {
    mixedHistory();
    open();
    HistoryListView* list = view->listView();
    for (const auto& [id, name] : {std::pair{muted_, QStringLiteral("history-menu-muted.png")},
                                   std::pair{shot_, QStringLiteral("history-menu-capture.png")}}) {
        const int row = rowOf(id);
        std::unique_ptr<QMenu> menu(view->menuFor(row));
        ASSERT_TRUE(menu);
        // visualRect() is in the viewport's coordinates, while the picture starts at the view's
        // corner, hence the mapping. The menu's top left corner lands on the centre of its row.
        const QRect item = list->visualRect(view->listModel().index(row));
        const QPoint at = list->viewport()->mapTo(view.get(), item.center());
        saveWith(*view, *menu, name, at);
    }

    view->clearButton()->click();
    saveWith(*view, *view->clearAlert(), "history-alert-clear.png");
    // Dismissed rather than accepted, as the muted row is needed again for the quit alert.
    view->clearAlert()->reject();

    // With the fixture's process list empty, the "Ask " action is expected to end in the quit
    // alert.
    processes.processes = {};
    std::unique_ptr<QMenu> menu(view->menuFor(rowOf(muted_)));
    for (QAction* a : menu->actions())
        if (a->text().startsWith("Ask ")) a->trigger();
    ASSERT_NE(view->quitAlert(), nullptr);
    saveWith(*view, *view->quitAlert(), "history-alert-quit.png");
    view->quitAlert()->accept();

    // A regular file takes the name "folder", so folder/out.csv cannot be created and the export
    // has to fail.
    QFile blocker(dir.file("folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The answer is queued beforehand, so the export gets its path from the fixture's panel
    // without a real dialog.
    panel.answers.append(dir.file("folder/out.csv"));
    // Must be connected before the export starts, or the signal could pass unseen.
    QSignalSpy done(view.get(), &HistoryView::exportFinished);
    view->exportCSV();
    ASSERT_TRUE(done.wait(10000));
    ASSERT_NE(view->exportAlert(), nullptr);
    saveWith(*view, *view->exportAlert(), "history-alert-export.png");
}

// The keyboard at work: the list's current row in its ring, the focused search field, and the search
// field's editing menu drawn dark like a row's menu.
TEST_F(HistoryScreens, KeyboardFocusAndTheSearchFieldsMenu) {
    mixedHistory();
    open();
    view->activateWindow();
    // Only an active window can give its widgets the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    HistoryListView* list = view->listView();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    // Makes sure the current row is marked, so the picture cannot be saved without it.
    ASSERT_TRUE(list->showsCurrent());
    save(*view, "history-row-focused.png");

    QLineEdit* edit = view->searchEdit();
    edit->setFocus(Qt::TabFocusReason);
    edit->setText("rec");
    edit->selectAll();
    settle();
    save(*view, "history-search-focused.png");
    // sendEvent() delivers the request directly, as the keyboard's menu key would cause it, with
    // no pointer involved.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(40, 14), edit->mapToGlobal(QPoint(40, 14)));
    QApplication::sendEvent(edit, &request);
    // The field opens this menu itself, so the test has no pointer to it and asks for the active
    // popup. The cast gives null when there is none.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    saveWith(*view, *menu, "history-search-menu.png", edit->mapTo(view.get(), QPoint(40, 14)));
    menu->close();
}

// The export's save panel as Qt draws it over the shell's window, which sets only its background.
TEST_F(HistoryScreens, SavePanel) {
    QWidget window;
    QPalette pal;
    pal.setColor(QPalette::Window, Theme::window());
    window.setPalette(pal);
    window.resize(HistoryView::kIdealSize);
    window.show();
    // The callback does nothing, since only the dialog's look matters here. ask() returns with the
    // dialog open as a child of the window, where findChild() picks it up.
    SavePanel::system().ask(&window, HistoryView::kExportName, "CSV", "csv", [](std::optional<QString>) {});
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir.path());
    // Selected again after the change of directory, so the name field is filled in the picture.
    dialog->selectFile(HistoryView::kExportName);
    dialog->resize(560, 380);
    QCoreApplication::processEvents();
    QImage image = screens::canvas(dialog->size(), Theme::window());
    dialog->render(&image);
    screens::save(image, "history-save-panel.png", dialog->size());
    dialog->reject();
}

// Builds the store, model and view by hand, because the store needs a path it cannot use as a
// folder. Each object is declared after those it is built from, and so is destroyed before them.
TEST(HistoryNoticeScreen, StorageNotice) {
    // A data folder that is a regular file: the store holds the history in memory and says so.
    test::TempDir dir;
    QFile blocker(dir.file("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::ManualClock clock(HistoryViewFixture::at(14, 9, 26, 53));
    test::ManualScheduler sched(clock);
    InMemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    EventStore store(dir.file("data"), clock, sched);
    test::CallLog log;
    test::FakeParts fakes(log, defaults, clock, sched);
    AppModel model(settings, store, std::move(fakes.parts));
    store.insert(HistoryViewFixture::use(Sensor::camera, "us.zoom.xos", HistoryViewFixture::at(14, 9, 0), 300, "Zoom"));
    HistoryView::Ports ports;
    // Fixed clock, language and time zone, so the dates and times read the same on every machine.
    ports.context = Fmt::Context{&clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    HistoryView view(model, store, settings, nullptr, ports);
    view.resize(HistoryView::kIdealSize);
    view.show();
    QCoreApplication::processEvents();
    QImage image = screens::canvas(view.size(), Theme::window());
    view.render(&image);
    screens::save(image, "history-notice.png", view.size());
}

TEST_F(HistoryScreens, LongHistoryScrolledToTheMiddle) {
    QList<WatchEvent> events;
    events.reserve(100'000);
    const Date newest = at(14, 9, 0);
    // Events lie 7 minutes apart going back from the newest; the last, i = 99,999, is 699,993
    // minutes or about 486 days earlier.
    for (int i = 0; i < 100'000; ++i) {
        // Sensors repeat every 4 events and apps every 97. The two share no factor, so each app
        // comes up with each sensor.
        const Sensor s = kAllSensors[std::size_t(i % 4)];
        WatchEvent e = use(s, QStringLiteral("com.example.app%1").arg(i % 97), newest - std::chrono::minutes(7 * i), 30 + i % 600,
                           QStringLiteral("App %1").arg(i % 97));
        e.firstTime = i % 53 == 0;
        events.append(e);
    }
    seed(events);
    open();
    QScrollBar* bar = view->listView()->verticalScrollBar();
    // The middle of the scroll range, which is known only once open() has filled the list.
    bar->setValue(bar->maximum() / 2);
    save(*view, "history-100k-middle.png");
}

} // namespace
} // namespace kv

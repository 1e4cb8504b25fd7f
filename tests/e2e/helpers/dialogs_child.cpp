// Runs the application's delegate on the X display it is given (a window manager running there) and
// walks through the History window's dialogs and the settings panel's reset sheet, asking the test
// for real input and for looks at the screen with "do=..." lines (the test answers each with a line
// of its own once done) and reporting what happened in "key=value" lines:
// - the clear confirmation, opened by a click on "Clear", shows on screen (the test looks for its
//   title's colour under it), and each of Space, Return and keypad Enter pressed once closes it
//   without clearing;
// - a list row's context menu, opened by a right click on the row, shows on screen (the test looks
//   for the text and background Qt painted for its last item);
// - the export's Save panel shows on screen and opens in the home folder;
// - with the reset sheet up, a click on the dock's "Inspect" does nothing: the panel and the sheet
//   stay, no Inspector opens.
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "PaintedColours.h"
#include "core/EventStore.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistoryView.h"
#include "kit/AlertDialog.h"
#include "kit/DockButtons.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/NotchDockBar.h"
#include "kit/ZfButton.h"
#include "settings/SettingsView.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QUuid>

#include <cstdlib>
#include <map>

using namespace kv;
using namespace kv::helper;

namespace {

// Asks the test to look at the screen under `area` of `w` for text of `text` on `background`. The area
// goes by the window's own place, which the test reads from the server at each look: the window
// manager may place a dialog after it has been shown.
void askLook(const char* name, const QWidget* w, QRect area, const QColor& text, const QColor& background) {
    const QWidget* window = w->window();
    const QRect inWindow(w->mapTo(window, area.topLeft()), area.size());
    ask(QStringLiteral("look %1 %2 %3 %4 %5 %6 %7 %8")
            .arg(QLatin1String(name))
            .arg(window->winId())
            .arg(inWindow.x())
            .arg(inWindow.y())
            .arg(inWindow.width())
            .arg(inWindow.height())
            .arg(text.name(), background.name()));
}

int distance(QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); }

// The colours Qt painted in `image`: the commonest is the background; the text is the colour, among
// those painted on at least 20 pixels, farthest from it. No text when nothing stands apart.
std::pair<QColor, QColor> paintedTextAndBackground(const QImage& image) {
    const std::map<QRgb, int> counts = colourCounts(image);
    const QRgb background = commonest(counts);
    QRgb text = background;
    for (const auto& [rgb, n] : counts)
        if (n >= 20 && distance(rgb, background) > distance(text, background)) text = rgb;
    return {text == background ? QColor() : QColor(text), QColor(background)};
}

// Counts the mouse releases a window's widgets get, so that a click can be waited on.
class Releases : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()) ++count;
        return false;
    }
};

WatchEvent finished(Sensor sensor, const char* id, int minutesAgo) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = sensor;
    e.bundleID = QString::fromLatin1(id);
    e.appName = QString::fromLatin1(id).section(u'.', -1);
    const Date now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    e.start = now - std::chrono::minutes(minutesAgo);
    e.end = e.start + std::chrono::minutes(1);
    return e;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    AppDelegate delegate(desktopParts());
    launch(delegate);
    Releases releases;
    app.installEventFilter(&releases);

    // 1. The clear confirmation, on screen, and one key at a time.
    EventStore& store = delegate.store();
    store.insert(finished(Sensor::camera, "com.example.Recorder", 30));
    store.insert(finished(Sensor::mic, "com.example.Recorder", 20));
    const qsizetype events = store.events().size();
    QWidget* window = openHistory(delegate);
    auto* view = childOf<HistoryView>(window, "no history view");

    const char* keys[] = {"space", "Return", "KP_Enter"};
    for (const char* key : keys) {
        const QString k = QString::fromLatin1(key);
        if (!view->clearAlert()) askClick(view->clearButton());
        if (!QTest::qWaitFor([&] { return view->clearAlert() != nullptr; }, 30000)) fail("no clear confirmation");
        QPointer<AlertDialog> box = view->clearAlert();
        if (!QTest::qWaitForWindowActive(box, 60000)) fail("the clear confirmation never became active");
        if (k == QLatin1String("space"))
            askLook("clear-alert", box->titleLabel(), box->titleLabel()->rect(), box->titleLabel()->palette().color(QPalette::WindowText),
                    box->palette().color(QPalette::Window));
        // The alert's own focus: the application's can be another window's for a moment while the window
        // manager moves activation about.
        QWidget* focus = box->focusWidget();
        report(qPrintable("key." + k + ".focus"), focus ? qobject_cast<QAbstractButton*>(focus) ? qobject_cast<QAbstractButton*>(focus)->text() : QString::fromLatin1(focus->metaObject()->className()) : QString());
        askKey(k, box);
        report(qPrintable("key." + k + ".closed"), QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 30000));
        report(qPrintable("key." + k + ".events"), store.events().size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    report("events.before", events);

    // 2. A row's context menu, on screen: a right click on the first row's tile opens it.
    HistoryListView* list = view->listView();
    const HistoryListModel& rows = view->listModel();
    int row = 0;
    while (row < rows.rowCount() && rows.item(row).kind == HistoryListModel::Kind::header) ++row;
    if (row == rows.rowCount()) fail("no row in the list");
    const QRect tile = view->delegate().contentRect(list->visualRect(rows.index(row, 0)), rows.item(row).kind).toRect();
    const QPoint at = list->viewport()->mapToGlobal(tile.center());
    syncWithServer();
    ask(QStringLiteral("click %1 %2 3").arg(at.x()).arg(at.y()));
    const QPointer<QMenu> menu = awaitPopupMenu(QStringLiteral("context menu"));
    if (menu->actions().isEmpty()) fail("an empty context menu");
    // The last item: the menu opens under the pointer, which may light the first one up.
    const QRect item = menu->actionGeometry(menu->actions().back());
    const auto [menuText, menuBackground] = paintedTextAndBackground(menu->grab(item).toImage());
    if (!menuText.isValid()) fail("the context menu painted no text");
    askLook("row-menu", menu, item, menuText, menuBackground);
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // 3. The export's Save panel, on screen, in the home folder.
    askClick(view->exportButton());
    QFileDialog* save = nullptr;
    if (!QTest::qWaitFor([&] {
            const QList<QFileDialog*> open = window->findChildren<QFileDialog*>();
            save = open.isEmpty() ? nullptr : open.back();
            return save && save->isVisible();
        }, 30000))
        fail("no Save panel");
    if (!QTest::qWaitForWindowExposed(save, 60000)) fail("the Save panel was never exposed");
    report("save.folder", save->directory().absolutePath() == QDir::homePath());
    QLabel* label = nullptr;
    for (QLabel* l : save->findChildren<QLabel*>())
        if (l->isVisible() && QString(l->text()).remove(u'&') == QStringLiteral("File name:")) label = l;
    if (!label) fail("no file name label in the Save panel");
    askLook("save-panel", label, label->rect(), label->palette().color(label->foregroundRole()),
            save->palette().color(QPalette::Window));
    save->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // 4. The dock behind the reset sheet.
    bool inspectorAsked = false;
    const auto openConnections = delegate.model().openConnections;
    delegate.model().openConnections = [&inspectorAsked, openConnections] {
        inspectorAsked = true;
        if (openConnections) openConnections();
    };
    delegate.toggleSettings();
    GlassPanelController* controller = delegate.settingsPanel();
    GlassPanel* panel = controller->panel();
    if (!QTest::qWaitForWindowActive(panel, 60000)) fail("the settings panel never became active");
    auto* settings = childOf<SettingsView>(panel, "no settings view");
    settings->state().setSection(SettingsSection::general);
    QAbstractButton* resetAlerts = nullptr;
    for (QAbstractButton* b : settings->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().startsWith(QStringLiteral("Reset Alerts"))) resetAlerts = b;
    if (!resetAlerts) fail("no Reset Alerts button");
    if (!QTest::qWaitFor([&] { return controller->isShown() && !controller->isSliding(); }, 30000)) fail("the panel did not settle");
    askClick(resetAlerts);
    if (!QTest::qWaitFor([&] { return settings->state().confirmReset(); }, 30000)) fail("the reset sheet did not show");
    DockPillButton* inspect = nullptr;
    for (DockPillButton* b : settings->footer()->findChildren<DockPillButton*>())
        if (b->text() == QStringLiteral("Inspect")) inspect = b;
    if (!inspect) fail("no Inspect button");
    const int before = releases.count;
    askClick(inspect);
    // The click has arrived once the window has had its release; what it would start runs on the
    // next turns of the loop.
    if (!QTest::qWaitFor([&] { return releases.count > before; }, 30000)) fail("the click never arrived");
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    report("sheet.inspector", inspectorAsked || delegate.connectionsWindow() != nullptr);
    report("sheet.panel", controller->isShown());
    report("sheet.up", settings->state().confirmReset());
    report("done", 1);
    return 0;
}

// Runs the application's delegate on the X display it is given (a window manager running there) and
// works the History window's list with the real keyboard, asking the test for each key ("do=key
// NAME") only once the X server's input focus is on the History window:
// - Tab from the search field reaches the list, whose current row shows the focus ring on screen;
// - PageDown moves the current row and scrolls the list;
// - the Menu key, then Shift+F10, opens the current row's menu on screen with the items a right click
//   on that row shows, and Escape closes it, the list keeping the focus;
// - in the search field the Menu key opens its editing menu, on screen as dark as the row's.
// Reports in "key=value" lines:
//   search.ring          focus ring pixels on screen around the focused search field
//   tabs                 Tabs from the search field to the list
//   list.ring            focus ring pixels on screen inside the current row's tile
//   scroll.before / scroll.after, row.before / row.after   around PageDown
//   K.items / K.expected the menu's items and those of the row's right-click menu (K: Menu, F10)
//   K.viewable           the server maps the menu's window
//   K.onScreen           the menu's background shows on screen where the menu is
//   K.closed / K.focus   Escape closed it / the list has the focus again
//   search.menu          the search field's menu, opened by the Menu key, holds Undo, and
//   search.menuLook      its background on screen is the row menus' (dark like the window)
//   a11y.active          the accessibility bridge is on (an accessibility bus runs)
//   a11y.focus           the rows announced as focused while the list had the focus, with their names
//                        ("row:name", comma separated), and a11y.current the rows made current
// The screens folder for pictures of the ringed row and the open menu is the argument.
#include "../../support/FocusRingPixels.h"
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "PaintedColours.h"
#include "core/EventStore.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistoryView.h"
#include "history/SearchField.h"
#include "shell/AppDelegate.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

#include <map>
#include <memory>

using namespace kv;
using namespace kv::helper;

namespace {

WatchEvent finished(int i) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = Sensor(i % 4);
    e.bundleID = QStringLiteral("com.example.App%1").arg(i);
    e.appName = QStringLiteral("App %1").arg(i);
    const Date now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    e.start = now - std::chrono::minutes(10 * (i + 1));
    e.end = e.start + std::chrono::minutes(1);
    return e;
}

QStringList texts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions()) out << a->text();
    return out;
}

// `area` of the screen as the server shows it.
QImage screenArea(const QWidget* any, const QRect& area) {
    return any->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Ring pixels on screen over `area` (in `w`'s coordinates), grown by a few pixels.
int ringOnScreen(const QWidget* w, const QRect& area) {
    const QRect global(w->mapToGlobal(area.topLeft()), area.size());
    return test::focusRingPixels(screenArea(w, global.adjusted(-3, -3, 3, 3)));
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 && std::abs(qBlue(a) - qBlue(b)) <= 12;
}

// What the accessibility layer is told: the list's focus events, as "row:name".
QStringList& announced() {
    static QStringList rows;
    return rows;
}

void recordFocus(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus || !qobject_cast<HistoryListView*>(event->object()) || event->child() < 0) return;
    QAccessibleInterface* row = event->accessibleInterface();
    announced() << QStringLiteral("%1:%2").arg(event->child()).arg(row ? row->text(QAccessible::Name) : QString());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString screens = screensFolder(argc, argv);

    AppDelegate delegate(desktopParts());
    launch(delegate);
    for (int i = 0; i < 60; ++i) delegate.store().insert(finished(i));
    // The bridge comes up once it has reached the accessibility bus.
    report("a11y.active", QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000));
    QAccessible::installUpdateHandler(recordFocus);
    QStringList current;
    QWidget* window = openHistory(delegate);
    auto* view = childOf<HistoryView>(window, "no history view");
    HistoryListView* list = view->listView();
    const HistoryListModel& rows = view->listModel();
    const auto key = [&](const char* name) { askKey(QLatin1String(name), window); };

    // The search field has the focus as the window opens, and shows it.
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == view->searchEdit(); }, 30000)) fail("the search field has no focus");
    auto* field = qobject_cast<SearchField*>(view->searchEdit()->parentWidget());
    int searchRing = 0;
    (void)QTest::qWaitFor([&] { return (searchRing = ringOnScreen(field, field->rect())) > 40; }, 10000);
    report("search.ring", searchRing);

    // Tab to the list.
    int tabs = 0;
    QWidget* focused = QApplication::focusWidget();
    while (focused != list && tabs < 20) {
        key("Tab");
        ++tabs;
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != focused; }, 10000)) fail("Tab moved nothing");
        focused = QApplication::focusWidget();
    }
    if (focused != list) fail("Tab never reached the list");
    current << QStringLiteral("%1:%2").arg(list->currentIndex().row()).arg(list->currentIndex().data(Qt::AccessibleTextRole).toString());
    report("tabs", tabs);
    const auto tile = [&](int row) {
        return view->delegate().contentRect(list->visualRect(rows.index(row)), rows.item(row).kind).toRect();
    };
    int listRing = 0;
    (void)QTest::qWaitFor([&] { return (listRing = ringOnScreen(list->viewport(), tile(list->currentIndex().row()))) > 40; }, 10000);
    report("list.ring", listRing);
    screenArea(window, QRect(window->mapToGlobal(QPoint(0, 0)), window->size())).save(screens + QStringLiteral("/e2e-history-row-focused.png"));

    // PageDown.
    const int scrollBefore = list->verticalScrollBar()->value();
    const int rowBefore = list->currentIndex().row();
    key("Next");
    (void)QTest::qWaitFor([&] { return list->verticalScrollBar()->value() != scrollBefore; }, 10000);
    report("scroll.before", scrollBefore);
    report("scroll.after", list->verticalScrollBar()->value());
    report("row.before", rowBefore);
    report("row.after", list->currentIndex().row());
    current << QStringLiteral("%1:%2").arg(list->currentIndex().row()).arg(list->currentIndex().data(Qt::AccessibleTextRole).toString());
    announced().removeDuplicates();
    report("a11y.focus", announced().join(u','));
    report("a11y.current", current.join(u','));

    // The row's menu from the keyboard, twice.
    QRgb rowMenuBackground = 0;
    for (const auto& [name, keys] : {std::pair{"Menu", "Menu"}, std::pair{"F10", "shift+F10"}}) {
        const QString k = QString::fromLatin1(name);
        const int row = list->currentIndex().row();
        key(keys);
        const QPointer<QMenu> menu = awaitPopupMenu(QStringLiteral("menu"));
        syncWithServer();
        report(qPrintable(k + ".items"), texts(*menu).join(u'|'));
        const std::unique_ptr<QMenu> mouse(view->menuFor(row));
        report(qPrintable(k + ".expected"), mouse ? texts(*mouse).join(u'|') : QString());
        report(qPrintable(k + ".viewable"), viewable(menu));
        const QRgb background = commonest(menu->grab().toImage());
        const bool onScreen = QTest::qWaitFor([&] {
            return menu && near(commonest(screenArea(menu, menu->geometry())), background);
        }, 10000);
        report(qPrintable(k + ".onScreen"), onScreen);
        if (k == QLatin1String("Menu")) {
            const QRect around = menu->geometry().united(QRect(list->viewport()->mapToGlobal(tile(row).topLeft()), tile(row).size()));
            screenArea(window, around.adjusted(-8, -8, 8, 8)).save(screens + QStringLiteral("/e2e-history-row-menu.png"));
        }
        rowMenuBackground = background;
        key("Escape");
        report(qPrintable(k + ".closed"), QTest::qWaitFor([&] { return !menu || !menu->isVisible(); }, 30000));
        report(qPrintable(k + ".focus"), QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 30000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The search field's own menu.
    view->searchEdit()->setFocus(Qt::OtherFocusReason);
    key("Menu");
    const QPointer<QMenu> menu = awaitPopupMenu(QStringLiteral("search field menu"));
    syncWithServer();
    report("search.menu", texts(*menu).join(u'|').contains(QStringLiteral("Undo")));
    report("search.menuLook", QTest::qWaitFor([&] {
        return menu && near(commonest(screenArea(menu, menu->geometry())), rowMenuBackground);
    }, 10000));
    key("Escape");
    if (!QTest::qWaitFor([&] { return !menu || !menu->isVisible(); }, 30000)) fail("Escape left the search field menu open");
    report("done", 1);
    return 0;
}

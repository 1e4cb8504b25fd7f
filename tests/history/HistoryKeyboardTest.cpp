// The History window by keyboard: Tab reaches the list at the first row in view, the keys move the
// current row (never onto a day header) and scroll it into view, the current row wears the focus ring
// only while the keyboard works the list, the Menu key and Shift+F10 open the row's own menu, a screen
// reader hears the current row, and the search field shows the ring and a dark editing menu.
#include "history/HistoryViewFixture.h"

#include "history/FilterChip.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistoryRow.h"
#include "history/SearchField.h"
#include "kit/DarkPalette.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"
#include "support/FocusRingPixels.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace kv {
namespace {

using test::HistoryViewFixture;
using Kind = HistoryListModel::Kind;

QStringList texts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions()) out << a->text();
    return out;
}

class HistoryKeyboardTest : public HistoryViewFixture {
protected:
    ~HistoryKeyboardTest() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    // Three days of `perDay` camera uses each, the first app muted.
    void history(int perDay) {
        QList<WatchEvent> events;
        for (int day = 14; day >= 12; --day)
            for (int i = 0; i < perDay; ++i)
                events << use(Sensor::camera, QStringLiteral("com.example.App%1").arg(i), at(day, 20 - i / 6, 59 - (i % 6) * 7),
                              30, QStringLiteral("App %1").arg(i));
        seed(events);
        store->mute(QStringLiteral("com.example.App0"));
    }

    HistoryView& openActive() {
        HistoryView& v = open(QSize(640, 560));
        v.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
        return v;
    }

    HistoryListView* list() { return view->listView(); }
    const HistoryListModel& rows() { return view->listModel(); }
    int current() { return list()->currentIndex().row(); }
    QScrollBar* bar() { return list()->verticalScrollBar(); }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }

    // The current row's tile in viewport coordinates.
    QRect tile(int row) {
        return view->delegate().contentRect(list()->visualRect(rows().index(row)), rows().item(row).kind).toRect();
    }

    // Ring pixels the list shows inside the tile of `row`.
    int ringIn(int row) {
        list()->viewport()->repaint();
        return test::focusRingPixels(list()->viewport()->grab(tile(row)).toImage());
    }

    // Tabs from the search field to the list; the widgets passed on the way.
    QStringList tabToList() {
        view->searchEdit()->setFocus(Qt::TabFocusReason);
        QStringList passed;
        for (int i = 0; i < 12 && QApplication::focusWidget() != list(); ++i) {
            press(Qt::Key_Tab);
            passed << QString::fromLatin1(QApplication::focusWidget()->metaObject()->className());
        }
        return passed;
    }
};

TEST_F(HistoryKeyboardTest, TabReachesTheListAtTheFirstRowInViewWithTheRingAndAClickShowsNone) {
    history(8);
    openActive();
    EXPECT_EQ(ringIn(1), 0) << "no ring before the list has the focus";
    const QStringList passed = tabToList();
    ASSERT_EQ(QApplication::focusWidget(), list()) << passed.join(u' ').toStdString();
    // The seven chips, then the list.
    EXPECT_EQ(passed.size(), 8);
    EXPECT_EQ(passed.count(QStringLiteral("kv::FilterChip")), 7);
    EXPECT_EQ(current(), 1) << "the first row, not the day's header";
    EXPECT_TRUE(list()->showsCurrent());
    EXPECT_GT(ringIn(1), 40);
    EXPECT_EQ(ringIn(2), 0);

    // Scrolled down, Tab away and back: the list keeps its row; a list that lost its row takes the
    // first one in view.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NE(QApplication::focusWidget(), list());
    EXPECT_EQ(ringIn(1), 0) << "no ring once the focus has gone";
    list()->selectionModel()->clearCurrentIndex();
    bar()->setValue(bar()->maximum() / 2);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list());
    const int first = list()->indexAt(QPoint(1, 0)).row();
    EXPECT_EQ(current(), rows().item(first).kind == Kind::header ? first + 1 : first);

    // A click makes the clicked row current without a ring; the next key shows it again.
    const int clicked = current() + 1;
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, tile(clicked).center());
    EXPECT_EQ(current(), clicked);
    EXPECT_FALSE(list()->showsCurrent());
    EXPECT_EQ(ringIn(clicked), 0);
    press(Qt::Key_Down);
    EXPECT_TRUE(list()->showsCurrent());
    EXPECT_GT(ringIn(current()), 40);
}

TEST_F(HistoryKeyboardTest, KeysMoveTheCurrentRowPastTheHeadersAndScrollItIntoView) {
    history(12);
    openActive();
    tabToList();
    ASSERT_EQ(QApplication::focusWidget(), list());
    const int last = rows().rowCount() - 1;
    const int secondHeader = 13; // header, 12 rows, header
    ASSERT_EQ(rows().item(secondHeader).kind, Kind::header);
    const auto shown = [&](int row) {
        const QRect r = tile(row);
        return r.top() >= 0 && r.bottom() < list()->viewport()->height();
    };

    const struct {
        int key;
        int expected; // the current row after the key, -1 when checked below
        const char* what;
    } steps[] = {
        {Qt::Key_Up, 1, "Up at the first row stays"},
        {Qt::Key_Down, 2, "Down"},
        {Qt::Key_Up, 1, "Up"},
        {Qt::Key_End, last, "End"},
        {Qt::Key_Down, last, "Down at the last row stays"},
        {Qt::Key_Home, 1, "Home"},
    };
    for (const auto& s : steps) {
        press(s.key);
        EXPECT_EQ(current(), s.expected) << s.what;
        EXPECT_TRUE(shown(current())) << s.what;
        if (s.key == Qt::Key_End) {
            EXPECT_EQ(bar()->value(), bar()->maximum()) << s.what;
        }
        if (s.key == Qt::Key_Home) {
            EXPECT_EQ(bar()->value(), 0) << "the first row comes with its day's header";
        }
    }

    // Across a day: Down from a day's last row goes to the next day's first row, Up comes back.
    list()->selectionModel()->setCurrentIndex(rows().index(secondHeader - 1), QItemSelectionModel::NoUpdate);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), secondHeader + 1);
    press(Qt::Key_Up);
    EXPECT_EQ(current(), secondHeader - 1);
    press(Qt::Key_Home);

    // PageDown moves about a page at a time and scrolls, to the last row; PageUp back to the first.
    int pages = 0;
    for (int before = current(); current() != last && pages < 20; before = current(), ++pages) {
        const int scroll = bar()->value();
        press(Qt::Key_PageDown);
        EXPECT_GT(current(), before);
        EXPECT_NE(rows().item(current()).kind, Kind::header);
        EXPECT_LE(list()->visualRect(rows().index(current())).top() - list()->visualRect(rows().index(before)).top(),
                  list()->viewport()->height());
        EXPECT_GT(bar()->value(), scroll) << "PageDown scrolls";
        EXPECT_TRUE(shown(current()));
    }
    EXPECT_EQ(current(), last);
    EXPECT_GT(pages, 2);
    for (int before = current(), n = 0; current() != 1 && n < 20; before = current(), ++n) {
        press(Qt::Key_PageUp);
        EXPECT_LT(current(), before);
        EXPECT_NE(rows().item(current()).kind, Kind::header);
        EXPECT_TRUE(shown(current()));
    }
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(bar()->value(), 0);
}

TEST_F(HistoryKeyboardTest, TheMenuKeyAndShiftF10OpenTheCurrentRowsOwnMenuOnce) {
    history(4);
    openActive();
    tabToList();
    ASSERT_EQ(QApplication::focusWidget(), list());
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int row;
        const char* what;
    } cases[] = {{Qt::Key_Menu, Qt::NoModifier, 1, "Menu"}, {Qt::Key_F10, Qt::ShiftModifier, 2, "Shift+F10"}};
    for (const auto& c : cases) {
        list()->selectionModel()->setCurrentIndex(rows().index(c.row), QItemSelectionModel::NoUpdate);
        press(c.key, c.mods);
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << c.what;
        const std::unique_ptr<QMenu> mouse(view->menuFor(c.row));
        EXPECT_EQ(texts(*menu), texts(*mouse)) << c.what;
        EXPECT_EQ(menu->palette(), mouse->palette());
        EXPECT_EQ(menu->font(), mouse->font());
        // It opens over the row.
        const QRect row(list()->viewport()->mapToGlobal(tile(c.row).topLeft()), tile(c.row).size());
        EXPECT_TRUE(row.contains(menu->pos())) << c.what;
        // The platform's own context-menu request for the same key opens no second menu.
        QContextMenuEvent again(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(list(), &again);
        EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
        QTest::keyClick(menu, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu && menu->isVisible()) << c.what;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), list()) << "the focus comes back to the list";
    }
    // The first row's menu reads the muted app's wording.
    EXPECT_EQ(texts(*std::unique_ptr<QMenu>(view->menuFor(1))).front(), QStringLiteral("Unmute alerts for App 0"));

    // The keyboard's context-menu request alone opens it too.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(list(), &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(*menu), texts(*std::unique_ptr<QMenu>(view->menuFor(current()))));
    menu->close();
}

TEST_F(HistoryKeyboardTest, AScreenReaderHearsTheCurrentRow) {
    QList<WatchEvent> events;
    WatchEvent weather = use(Sensor::location, "com.example.Weather", at(14, 8, 40), 4, "Weather");
    weather.firstTime = true;
    WatchEvent shot = capture(DeviceKind::screenshot, "/home/u/Pictures/Shot 1.png", at(14, 8, 31, 2));
    WatchEvent lid = device(DeviceKind::lid, "Lid opened", "Built-in display", at(14, 7, 0));
    events << weather << shot << lid;
    seed(events);
    store->mute("com.example.Weather");
    openActive();

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list());
    ASSERT_TRUE(a);
    ASSERT_EQ(a->childCount(), 4);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DateFormatter fileDate(HistoryRow::fileDatePattern(english), english, QTimeZone::utc());
    const struct {
        int row;
        QString name;
        QString description;
    } cases[] = {
        {1, "Weather", QStringList{"com.example.Weather", "Location", "8:40:00 AM", HistoryRow::durationText(weather), "First seen", "Muted"}.join(", ")},
        {2, "Screenshot saved",
         QStringList{"Shot 1.png", HistoryRow::kCaptureLine, HistoryRow::fileLine(*shot.captureFile, fileDate), "Screenshot",
                     "8:31:02 AM", "\u2014"}.join(", ")},
        {3, "Lid opened", QStringList{"Built-in display", "Device", "7:00:00 AM", "\u2014", "Away"}.join(", ")},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* row = a->child(c.row);
        ASSERT_TRUE(row) << c.row;
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), c.name.toStdString());
        EXPECT_EQ(row->text(QAccessible::Description).toStdString(), c.description.toStdString());
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(a->indexOfChild(row), c.row);
        EXPECT_EQ(row->parent(), a);
    }

    // The current row is the list's focused child while the list has the focus.
    EXPECT_EQ(a->focusChild(), nullptr);
    tabToList();
    for (int expected : {1, 2, 3}) {
        if (expected > 1) press(Qt::Key_Down);
        ASSERT_EQ(current(), expected);
        EXPECT_EQ(a->focusChild(), a->child(expected));
        EXPECT_TRUE(a->child(expected)->state().focused);
        EXPECT_FALSE(a->child(expected - 1)->state().focused);
    }
    EXPECT_EQ(a->child(0)->role(), QAccessible::Heading);
    EXPECT_FALSE(a->child(0)->state().focusable);
    // A change of the list lets the old items go; the new ones read the rows as they now stand.
    store->insert(use(Sensor::mic, "com.example.Late", at(14, 9, 10), 5, "Late"));
    QCoreApplication::processEvents();
    ASSERT_EQ(a->childCount(), 5);
    EXPECT_EQ(a->child(1)->text(QAccessible::Name), QStringLiteral("Late"));
    EXPECT_EQ(a->child(2)->text(QAccessible::Name), QStringLiteral("Weather"));
}

TEST_F(HistoryKeyboardTest, TheSearchFieldWearsTheRingWhileItHasTheFocusAndItsMenuIsDark) {
    history(2);
    openActive();
    auto* field = qobject_cast<SearchField*>(view->searchEdit()->parentWidget());
    ASSERT_TRUE(field);
    tabToList();
    EXPECT_FALSE(field->showsRing());
    EXPECT_EQ(test::focusRingPixels(*field), 0);
    view->clearButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->searchEdit());
    EXPECT_TRUE(field->showsRing());
    EXPECT_GT(test::focusRingPixels(*field), 100);

    // Its editing menu, by the keyboard's request, wears the row menu's colours and font.
    view->searchEdit()->setText("app");
    view->searchEdit()->selectAll();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(4, 4), QPoint(4, 4));
    QApplication::sendEvent(view->searchEdit(), &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(texts(*menu).join(u' ').contains(QStringLiteral("Undo")));
    const std::unique_ptr<QMenu> row(view->menuFor(1));
    EXPECT_EQ(menu->palette(), row->palette());
    EXPECT_EQ(menu->font(), row->font());
    EXPECT_EQ(menu->palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    menu->close();
}

} // namespace
} // namespace kv

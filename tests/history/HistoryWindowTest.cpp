// The History window as the shell opens it: the real view inside the shell's window.
#include "shell/ShellFixture.h"

#include "history/FilterChip.h"
#include "history/HistoryView.h"

#include <QLineEdit>
#include "history/HistoryListView.h"
#include <QScrollBar>

using namespace kv;
using namespace kv::test;

// Runs the shell with its real history view over a store of sixty events, then closes and reopens
// the window. The same view must come back with its search text, filter and scroll position, and
// the shell must have built it only once.
class HistoryWindowFromShell : public ShellFixture {};

TEST_F(HistoryWindowFromShell, OpensThroughTheModelAndKeepsItsStateBetweenVisits) {
    realHistory = true;
    build();
    for (int i = 0; i < 60; ++i) {
        WatchEvent e;
        e.id = QUuid::createUuid();
        e.sensor = Sensor::camera;
        e.bundleID = QStringLiteral("app.%1").arg(i);
        e.appName = QStringLiteral("App %1").arg(i);
        e.start = clock.now() - std::chrono::minutes(i + 1);
        e.end = e.start + std::chrono::seconds(30);
        delegate->store().insert(e);
    }
    delegate->model().openHistory();
    ASSERT_NE(delegate->historyWindow(), nullptr);
    EXPECT_TRUE(delegate->historyWindow()->isVisible());
    auto* view = delegate->historyWindow()->findChild<HistoryView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->listModel().rowCount(), 61);

    // All sixty events are camera events whose names contain "App", so neither the search nor the
    // chip shortens the list, and it stays long enough to scroll.
    view->searchEdit()->setText(QStringLiteral("App"));
    for (FilterChip* c : view->chips())
        if (c->label() == QStringLiteral("Camera")) c->click();
    QScrollBar* bar = view->listView()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so 200 can only be kept when the range is
    // larger.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);

    delegate->historyWindow()->close();
    nextTurn();
    delegate->model().openHistory();
    EXPECT_EQ(delegate->historyWindow()->findChild<HistoryView*>(), view);
    EXPECT_EQ(view->searchEdit()->text(), QStringLiteral("App"));
    EXPECT_EQ(view->filter(), HistoryFilter::sensor(Sensor::camera));
    EXPECT_EQ(bar->value(), 200);
    EXPECT_EQ(built["history"], 1);
}

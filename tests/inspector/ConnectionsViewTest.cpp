// The Network tab with a backend answering from memory and a manual clock.
#include "Printers.h"
#include "ViewFakes.h"
#include "support/ScopedEnv.h"
#include "core/Fmt.h"
#include "inspector/ApplicationLookup.h"
#include "inspector/InspectorTableModel.h"
#include "inspector/InspectorTableView.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kv {
namespace {

using Entry = ConnectionSnapshot::Entry;
using test::settle;

// Drives the connections tab through a fake backend that counts its reads, can fail or wait at a
// gate, and takes its time from a manual clock. A read starts when the tab is shown or refreshed,
// and its result reaches the view only while events run, so the tests check the busy state first
// and call settle before they look at rows, labels and times. The lookup behind the firewall
// button is also tested alone, against temporary application folders.
std::vector<Entry> sample() {
    return {
        {3120, "Safari", "17.253.1.1:443", "192.168.1.4:50122", "ESTABLISHED"},
        {88, "curl", "[2a00:1450::1]:443", "[2a01:e0a::5]:51000", "SYN_SENT"},
        {412, "caf\u00e9d", "127.0.0.1:8080", "127.0.0.1:40000", "Unknown"},
        {123456, "sshd", "10.0.0.9:22", "10.0.0.2:52001", "ESTABLISHED"},
    };
}

// Keeps the order of the entries, so a comparison with an expected list checks the order as well
// as the matches.
std::vector<int64_t> pids(const std::vector<Entry>& entries) {
    std::vector<int64_t> out;
    for (const Entry& e : entries) out.push_back(e.pid);
    return out;
}

class ConnectionsViewTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so read counts start at zero, and the fake
    // outlives the views declared in the test body.
    test::FakeNetwork fake;
};

TEST_F(ConnectionsViewTest, StartsEmptyAndReadsWhenShown) {
    fake.entries = sample();
    ConnectionsView view(fake.backend());
    EXPECT_TRUE(view.entries().empty());
    EXPECT_FALSE(view.refreshing());
    EXPECT_FALSE(view.lastRefresh());
    EXPECT_FALSE(view.error());
    EXPECT_EQ(view.search(), "");
    EXPECT_EQ(view.emptyMessage(), "No matching TCP sockets visible");
    // Building the view must not read; the first read waits for show.
    EXPECT_EQ(fake.reads, 0);

    view.show();
    // Checked before settle, while the result cannot have reached the view yet.
    EXPECT_TRUE(view.refreshing());
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    EXPECT_FALSE(view.showsTable());
    EXPECT_EQ(view.emptyLabel()->text(), "Reading connections…");
    view.refresh(); // ignored while a read runs
    settle();
    EXPECT_EQ(fake.reads, 1);
    EXPECT_FALSE(view.refreshing());
    EXPECT_TRUE(view.refreshButton()->isEnabled());
    EXPECT_EQ(view.entries(), sample());
    // The manual clock stands still until a test advances it, so the times can be compared
    // exactly.
    EXPECT_EQ(view.lastRefresh(), fake.clock.now());
    EXPECT_TRUE(view.showsTable());
    EXPECT_EQ(view.updatedLabel()->text(), "Updated " + Fmt::secondsFormatter().format(fake.clock.now()));
    EXPECT_FALSE(view.updatedLabel()->isHidden());
}

TEST_F(ConnectionsViewTest, FailureShowsTheSentenceAndReadsAgainWhenShownAgain) {
    fake.fail = true;
    ConnectionsView view(fake.backend());
    view.show();
    settle();
    EXPECT_EQ(view.error(), "The system could not return the connection list.");
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.errorLabel()->text(), "The system could not return the connection list.");
    EXPECT_EQ(view.emptyLabel()->text(), "Connection list unavailable");
    EXPECT_TRUE(view.updatedLabel()->isHidden());

    fake.fail = false;
    fake.entries = sample();
    // A failed read does not count as having read, so hiding and showing the tab tries again and
    // brings the count to 2.
    view.hide();
    view.show();
    settle();
    EXPECT_EQ(fake.reads, 2);
    EXPECT_FALSE(view.error());
    EXPECT_FALSE(view.errorLabel()->isVisible());

    // Once read, showing the tab again reads nothing.
    view.hide();
    view.show();
    settle();
    EXPECT_EQ(fake.reads, 2);
    // Moving the clock makes the new refresh time differ from the old one; a time left over from
    // the second read would fail below.
    fake.clock.advance(seconds(30));
    view.refreshButton()->click();
    settle();
    EXPECT_EQ(fake.reads, 3);
    EXPECT_EQ(view.lastRefresh(), fake.clock.now());
}

TEST_F(ConnectionsViewTest, SearchFiltersByProcessAddressesAndPid) {
    fake.entries = sample();
    ConnectionsView view(fake.backend());
    view.refresh();
    settle();
    // Queries are trimmed and matched without regard to case, anywhere in the text. "12" finds
    // 3120, 412 and 123456 by their pids, while the row of pid 88 has no "12" in its pid, name or
    // addresses.
    struct Case {
        QString query;
        std::vector<int64_t> pids;
    } cases[] = {
        {"", {3120, 88, 412, 123456}},
        {"   \n\t", {3120, 88, 412, 123456}},
        {"12", {3120, 412, 123456}},
        {"SAFARI", {3120}},
        {"  safari\n", {3120}},
        {"CAFE\u0301", {412}}, // decomposed query, composed name
        {"2a00:", {88}},
        {"10.0.0.2", {123456}},
        {"established", {}},        // the state is never searched
        {"Opening", {}},
    };
    for (const Case& c : cases) {
        view.setSearch(c.query);
        EXPECT_EQ(pids(view.filtered()), c.pids) << c.query.toStdString();
        // The table is shown just when the filter leaves at least one row; otherwise the message
        // takes its place.
        EXPECT_EQ(view.showsTable(), !c.pids.empty());
    }
    view.setSearch("nothing like it");
    // Entries exist here but the search hides them, so the text differs from the one for a view
    // that has read nothing.
    EXPECT_EQ(view.emptyMessage(), "No matches");
    EXPECT_EQ(view.emptyLabel()->text(), "No matches");
}

TEST_F(ConnectionsViewTest, RowsShowEvidenceAndPlainPids) {
    fake.entries = sample();
    ConnectionsView view(fake.backend());
    view.refresh();
    settle();
    const auto& rows = view.tableModel()->rows();
    // Stops the test here on a wrong count, since the lines below index the rows directly.
    ASSERT_EQ(rows.size(), 4u);
    // The row order differs from the entry order: the name comes before the pid, the state moves
    // to the middle, and the local address stands before the remote one.
    EXPECT_EQ(rows[0], (QStringList{"Safari", "3120", "Established", "192.168.1.4:50122", "17.253.1.1:443"}));
    EXPECT_EQ(rows[1][2], "Opening outbound");
    EXPECT_EQ(rows[2][2], "Unknown");
    EXPECT_EQ(rows[3][1], "123456"); // no grouping separator
    const QModelIndex local = view.tableModel()->index(0, 3);
    EXPECT_TRUE(view.tableModel()->flags(local) & Qt::ItemIsEditable);
    EXPECT_FALSE(view.tableModel()->flags(view.tableModel()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(ConnectionsViewTest, FirewallButtonOnlyWhenInstalled) {
    // No firewall path has been set on the fake yet, so this view must keep its button hidden even
    // after it is shown.
    ConnectionsView without(fake.backend());
    without.show();
    settle();
    EXPECT_TRUE(without.firewallButton()->isHidden());

    fake.firewall = "/usr/share/applications/com.objective-see.lulu.app.desktop";
    ConnectionsView with(fake.backend());
    with.show();
    settle();
    ASSERT_FALSE(with.firewallButton()->isHidden());
    EXPECT_EQ(with.firewallButton()->text(), "Open LuLu");
    EXPECT_EQ(with.firewallButton()->toolTip(), "Open the installed network firewall");
    with.firewallButton()->click();
    EXPECT_EQ(fake.opened, std::vector<QString>{*fake.firewall});

    // Looked up again each time the header is drawn: a firewall removed while the window is open
    // loses its button at the next drawing, and one installed gets it back.
    const int lookups = fake.firewallLookups;
    fake.firewall.reset();
    with.header()->repaint();
    QCoreApplication::processEvents();
    // Only an increase is required, because the number of times the header is drawn while events
    // run is not fixed.
    EXPECT_GT(fake.firewallLookups, lookups);
    EXPECT_TRUE(with.firewallButton()->isHidden());
    fake.firewall = "/usr/share/applications/com.objective-see.lulu.app.desktop";
    with.header()->repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(with.firewallButton()->isHidden());
    settle();
}

// The standard lookup walks the application folders only after one of them changed.
TEST(ApplicationLookup, WalksAgainOnlyAfterAFolderChanged) {
    // Both data folders point to empty temporary ones, so an application installed on the machine
    // running the test cannot be found.
    QTemporaryDir home, system;
    // The folder exists before the first lookup, so adding the entry later changes a folder that
    // is already there.
    ASSERT_TRUE(QDir(home.path()).mkpath("applications"));
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toUtf8());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", system.path().toUtf8());
    ApplicationLookup lookup("com.objective-see.lulu.app");
    EXPECT_EQ(lookup.location(), std::nullopt);
    EXPECT_EQ(lookup.location(), std::nullopt);
    // Two lookups cost one walk, so "not found" is remembered just as a found path is.
    EXPECT_EQ(lookup.walks(), 1);

    const QString entry = home.path() + "/applications/com.objective-see.lulu.app.desktop";
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=LuLu\nExec=lulu\n");
    file.close();
    EXPECT_EQ(lookup.location(), entry);
    EXPECT_EQ(lookup.location(), entry);
    // The new file caused exactly one more walk, and the repeated lookup was answered from the
    // second one.
    EXPECT_EQ(lookup.walks(), 2);

    ASSERT_TRUE(QFile::remove(entry));
    EXPECT_EQ(lookup.location(), std::nullopt);
}

// At the window's minimum width every column shows its whole IPv4 text, the PID column stays within
// 55 to 100, and the last column takes what is left. A column the user drags keeps its width.
TEST_F(ConnectionsViewTest, ColumnsFitTheirContentAtTheMinimumWidth) {
    fake.entries = {{412, "Mail", "17.142.251.141:993", "192.168.100.200:50611", "ESTABLISHED"},
                    {3120, "Safari Networking", "104.16.132.229:443", "192.168.100.201:50702", "SYN_SENT"}};
    ConnectionsView view(fake.backend());
    view.resize(630, 360);
    view.show();
    settle();
    InspectorTableView* table = view.table();
    // QTableView makes sizeHintForColumn protected while QAbstractItemView has it public, so the
    // call goes through the base type.
    const QAbstractItemView* cells = table;
    int total = 0;
    for (int c = 0; c < 5; ++c) total += table->columnWidth(c);
    EXPECT_GE(table->columnWidth(3), cells->sizeHintForColumn(3));
    EXPECT_GE(table->columnWidth(4), cells->sizeHintForColumn(4));
    EXPECT_GE(table->columnWidth(1), 55);
    EXPECT_LE(table->columnWidth(1), 100);
    // The five widths add up to the viewport exactly, leaving neither a gap nor a need to scroll
    // sideways.
    EXPECT_EQ(total, table->viewport()->width());

    table->horizontalHeader()->resizeSection(1, 300);
    // The 300 asked for is cut to the column's upper limit of 100.
    EXPECT_EQ(table->columnWidth(1), 100);
    table->horizontalHeader()->resizeSection(0, 150);
    EXPECT_EQ(table->columnWidth(0), 150);
    // Added up again because the drags changed two columns; the others must make up the
    // difference.
    total = 0;
    for (int c = 0; c < 5; ++c) total += table->columnWidth(c);
    EXPECT_EQ(total, table->viewport()->width());
    // Widening the view from 630 to 700 lays out the columns again, and the dragged 150 must
    // survive that.
    view.resize(700, 360);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->columnWidth(0), 150);
}

TEST_F(ConnectionsViewTest, ResultForADeletedViewIsDropped) {
    test::Gate gate;
    fake.gate = &gate;
    auto* view = new ConnectionsView(fake.backend());
    view->refresh();
    // Deleted while the gate still holds the read, so the result can only arrive after the view is
    // gone.
    delete view;
    gate.open();
    settle();
    EXPECT_EQ(fake.reads, 1);
}

TEST_F(ConnectionsViewTest, Layout) {
    fake.entries = sample();
    ConnectionsView view(fake.backend());
    view.resize(700, 480);
    view.show();
    settle();
    EXPECT_EQ(view.layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    EXPECT_EQ(view.layout()->spacing(), 14);
    EXPECT_EQ(view.table()->columnWidth(1), 70);
    // Ties the layout to the 630 width used by the column test: the view must be able to shrink
    // that far.
    EXPECT_LE(view.minimumSizeHint().width(), 630);
    EXPECT_EQ(view.searchField()->placeholderText(), "Find a process, PID, or address");
}

} // namespace
} // namespace kv

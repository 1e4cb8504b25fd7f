// The Open Files tab with a backend answering from memory and a manual clock.
#include "Printers.h"
#include "ViewFakes.h"
#include "core/Fmt.h"
#include "inspector/ElidedPathView.h"
#include "inspector/ItemChooserView.h"
#include "kit/DialogFolders.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "inspector/InspectorTableModel.h"
#include "inspector/InspectorTableView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kv {
namespace {

using Entry = FileHolders::Entry;
using test::settle;

// Drives the open files tab through a fake backend that keeps holders by path, can hold back the
// read of one path at a gate, and answers for the file chooser. Inspecting a path sets the
// selection and starts a read, whose result arrives while events run, so the tests look at the
// busy state before settle and at rows and status after it. The last tests cover the chooser
// dialog itself, including the remembered folder it shares with other file dialogs.
const QString kFile = "/home/ada/notes.txt";

std::vector<Entry> holders() {
    return {{"editor", 501, kFile, "Read/write"}, {"indexer", 77, kFile, "Read"}};
}

// Builds the expected status from the clock's current time, so call it before the clock moves past
// the read being checked. With two holders it starts "2 visible references at", followed by the
// time.
QString counted(std::size_t n, const test::ManualClock& clock) {
    return QString::number(n) + " visible references at " + Fmt::secondsFormatter().format(clock.now()) +
           ". Closed handles and restricted processes can be missed.";
}

class FileHoldersViewTest : public ::testing::Test {
protected:
    test::FakeFiles fake;
};

TEST_F(FileHoldersViewTest, StartsWithOnlyTheChooser) {
    FileHoldersView view(fake.backend());
    EXPECT_FALSE(view.selection());
    EXPECT_TRUE(view.entries().empty());
    EXPECT_EQ(view.status(), "Choose a file or folder to inspect.");
    EXPECT_EQ(view.statusLabel()->text(), view.status());
    EXPECT_FALSE(view.busy());
    EXPECT_FALSE(view.chooseButton()->isHidden());
    EXPECT_TRUE(view.refreshButton()->isHidden());
    EXPECT_TRUE(view.clearButton()->isHidden());
    EXPECT_TRUE(view.pathView()->isHidden());
    EXPECT_EQ(view.tableModel()->rowCount(), 0);
}

TEST_F(FileHoldersViewTest, ReadShowsBusyThenTheHoldersAndTheTime) {
    fake.holders[kFile] = holders();
    FileHoldersView view(fake.backend());
    view.inspect(kFile);
    EXPECT_TRUE(view.busy());
    EXPECT_EQ(view.status(), "Checking visible processes…");
    // Checked before settle: all three buttons stay disabled for as long as the read runs.
    for (QPushButton* b : {view.chooseButton(), view.refreshButton(), view.clearButton()}) EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(view.tableModel()->rowCount(), 0);
    settle();
    EXPECT_FALSE(view.busy());
    EXPECT_EQ(view.entries(), holders());
    EXPECT_EQ(view.status(), counted(2, fake.clock));
    EXPECT_EQ(view.selection(), kFile);
    for (QPushButton* b : {view.chooseButton(), view.refreshButton(), view.clearButton()}) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(view.tableModel()->rows()[0], (QStringList{"editor", "501", "Read/write", kFile}));
    EXPECT_TRUE(view.tableModel()->data(view.tableModel()->index(0, 3), Qt::ToolTipRole).toString().contains(kFile));
    EXPECT_TRUE(view.tableModel()->flags(view.tableModel()->index(0, 3)) & Qt::ItemIsEditable);

    // Refresh reads the same selection again, with a new time.
    fake.clock.advance(seconds(75));
    // One holder fewer and a clock 75 seconds later change both the count and the time in the
    // status, so an old result or an old time would show.
    fake.holders[kFile] = {holders()[1]};
    view.refreshButton()->click();
    settle();
    EXPECT_EQ(fake.reads, 2);
    EXPECT_EQ(view.status(), counted(1, fake.clock));
}

TEST_F(FileHoldersViewTest, NothingHeldCountsZero) {
    // A path listed with no holders is a successful read that found nothing; a path missing from
    // the fake's map is a failed read, as in the next test.
    fake.holders["/tmp/quiet"] = {};
    FileHoldersView view(fake.backend());
    view.inspect("/tmp/quiet");
    settle();
    EXPECT_EQ(view.status(), counted(0, fake.clock));
}

TEST_F(FileHoldersViewTest, FailureKeepsTheSelectionForRefresh) {
    FileHoldersView view(fake.backend());
    view.inspect("/root/private");
    settle();
    EXPECT_EQ(view.status(), "Could not inspect this selection. Check folder access and try again.");
    EXPECT_TRUE(view.entries().empty());
    // The selection outlives the failure, which is what lets the refresh button try the same path
    // again.
    EXPECT_EQ(view.selection(), "/root/private");
    EXPECT_FALSE(view.refreshButton()->isHidden());
    EXPECT_TRUE(view.refreshButton()->isEnabled());
}

TEST_F(FileHoldersViewTest, ChooserCancelKeepsEverythingAndChoiceInspects) {
    fake.holders[kFile] = holders();
    FileHoldersView view(fake.backend());
    view.inspect(kFile);
    settle();
    const QString status = view.status();
    // Nothing has been set as chosen, which the fake treats as a cancelled dialog: the chooser is
    // asked once and no read follows.
    view.chooseButton()->click();
    EXPECT_EQ(fake.choices, 1);
    EXPECT_EQ(fake.reads, 1);
    EXPECT_EQ(view.status(), status);
    EXPECT_EQ(view.entries(), holders());

    fake.chosen = "/elsewhere";
    view.chooseButton()->click();
    // The selection changes at once, before the read has finished.
    EXPECT_EQ(view.selection(), "/elsewhere");
    settle();
    EXPECT_EQ(fake.reads, 2);
}

TEST_F(FileHoldersViewTest, ClearReturnsToTheStart) {
    fake.holders[kFile] = holders();
    FileHoldersView view(fake.backend());
    view.inspect(kFile);
    settle();
    view.clearButton()->click();
    EXPECT_FALSE(view.selection());
    EXPECT_TRUE(view.entries().empty());
    EXPECT_EQ(view.status(), "Choose a file or folder to inspect.");
    EXPECT_TRUE(view.refreshButton()->isHidden());
}

TEST_F(FileHoldersViewTest, OnlyTheNewestReadApplies) {
    test::Gate slow;
    fake.holders["/a"] = {{"old", 1, "/a", "Read"}};
    fake.holders["/b"] = {{"new", 2, "/b", "Read"}};
    fake.gates["/a"] = &slow;
    FileHoldersView view(fake.backend());
    view.inspect("/a");
    // Unlike the buttons, inspect is accepted while a read runs, and the later call replaces the
    // earlier one.
    view.inspect("/b");
    // Waits until both reads have been counted, so "/a" is really under way and held at its gate
    // when "/b" delivers.
    ASSERT_TRUE(test::eventually([&] { return fake.reads == 2; }));
    QCoreApplication::processEvents(); // "/b" lands
    slow.open();
    settle(); // "/a" lands late and is dropped
    EXPECT_EQ(view.selection(), "/b");
    EXPECT_EQ(view.entries(), fake.holders["/b"]);
}

TEST_F(FileHoldersViewTest, ResultForADeletedViewIsDropped) {
    test::Gate gate;
    fake.holders[kFile] = holders();
    fake.gates[kFile] = &gate;
    auto* view = new FileHoldersView(fake.backend());
    view->inspect(kFile);
    // The read is still held at the gate, so its result finds no view; the count of 1 below shows
    // that it did run.
    delete view;
    gate.open();
    settle();
    EXPECT_EQ(fake.reads, 1);
}

TEST_F(FileHoldersViewTest, LongPathIsShortenedInTheMiddle) {
    // The path has 122 characters, too long for the view at this width. The angle brackets in its
    // last part test escaping as well.
    const QString path = "/Users/ada/" + QString(40, 'a') + "/projects/kestravine/" + QString(40, 'b') + "/<end>.txt";
    fake.holders[path] = {};
    FileHoldersView view(fake.backend());
    view.resize(700, 480);
    view.inspect(path);
    view.show();
    settle();
    const QString shown = view.pathView()->shown();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith("/Users/"));
    EXPECT_TRUE(shown.endsWith("/<end>.txt"));
    // The tooltip holds the whole path as escaped HTML, with "&lt;end&gt;" for the last part,
    // while the shortened text keeps the plain brackets.
    EXPECT_TRUE(view.pathView()->toolTip().contains(path.toHtmlEscaped()));
}

TEST_F(FileHoldersViewTest, Layout) {
    FileHoldersView view(fake.backend());
    view.resize(700, 480);
    view.show();
    EXPECT_EQ(view.layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    EXPECT_EQ(view.layout()->spacing(), 12);
    EXPECT_EQ(view.table()->columnWidth(1), 60);
    EXPECT_EQ(view.table()->columnWidth(2), 90);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST(ItemChooser, AcceptsASelectedFolderAsItStands) {
    test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Project"));
    ItemChooserView dialog;
    dialog.setDirectory(dir.path());
    // In ExistingFile mode a plain QFileDialog steps into a selected folder on accept instead of
    // returning it; this dialog must return the folder.
    dialog.selectFile(dir.file("Project"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{dir.file("Project")});
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
}

// The chooser opens where a file dialog was last used, else in the home folder, not in the working folder.
TEST(ItemChooser, OpensInTheFolderLastUsedElseHome) {
    test::TempDir home;
    // Qt takes the home folder from HOME on Unix, so the test never depends on the real one.
    test::ScopedEnv homeVariable("HOME", QFile::encodeName(home.path()));
    // The remembered folder is shared state that an earlier test may have set, and it would win
    // over the home folder.
    DialogFolders::forget();
    EXPECT_EQ(ItemChooserView().directory().absolutePath(), home.path());
    QDir(home.path()).mkdir("Project");
    DialogFolders::remember(home.file("Project"));
    EXPECT_EQ(ItemChooserView().directory().absolutePath(), home.file("Project"));
    // Clears the folder again, because the temporary one is about to be removed and later tests
    // must not start in it.
    DialogFolders::forget();
}

} // namespace
} // namespace kv

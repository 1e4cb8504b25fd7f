// The inspector's tables keep no selection: a clicked cell shows no focus box, while the row the
// keyboard moved to shows the kit's ring in the inspector's tint. The keyboard moves by row and Tab
// leaves the table.
#include "inspector/InspectorTableModel.h"
#include "inspector/InspectorTableView.h"
#include "kit/Theme.h"
#include "support/FocusRingPixels.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(InspectorTableFocus, AClickedCellLooksAsBeforeAndAKeyboardCellShowsTheRing) {
    InspectorTableModel model({InspectorTableModel::Column("Process"), InspectorTableModel::Column("PID")});
    model.setRows({{"alpha", "10"}, {"beta", "20"}, {"gamma", "30"}});
    InspectorTableView table(&model);
    table.resize(400, 200);
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    const QColor tint = Theme::inspectorTint().current();
    auto shot = [&] {
        QApplication::processEvents();
        return table.viewport()->grab().toImage();
    };
    table.clearFocus();
    const QImage before = shot();

    const QModelIndex cell = model.index(1, 0);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(cell).center());
    ASSERT_TRUE(table.hasFocus());
    ASSERT_EQ(table.currentIndex(), cell);
    EXPECT_FALSE(table.showsRowFocus());
    EXPECT_TRUE(shot() == before) << "a click marks nothing";

    QTest::keyClick(table.viewport(), Qt::Key_Down);
    ASSERT_EQ(table.currentIndex(), model.index(2, 0));
    EXPECT_TRUE(table.showsRowFocus());
    const QImage moved = shot();
    // The ring goes round the whole row, its last cell too.
    EXPECT_GT(test::focusRingPixels(moved.copy(table.visualRect(model.index(2, 0))), tint), 20);
    EXPECT_GT(test::focusRingPixels(moved.copy(table.visualRect(model.index(2, 1))), tint), 20);
    EXPECT_EQ(test::focusRingPixels(moved.copy(table.visualRect(model.index(1, 0))), tint), 0);

    // A click after the keyboard takes the ring away again.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model.index(0, 1)).center());
    EXPECT_FALSE(table.showsRowFocus());
    EXPECT_EQ(test::focusRingPixels(shot(), tint), 0);
}

// Each key and where the current cell goes from the middle row: whole rows, always on the first cell.
TEST(InspectorTableFocus, TheKeyboardMovesByRowAndTabLeavesTheTableAlsoFromACellsField) {
    InspectorTableModel model({InspectorTableModel::Column("Process"), InspectorTableModel::Column("Address", true)});
    model.setRows({{"alpha", "1.1.1.1"}, {"beta", "2.2.2.2"}, {"gamma", "3.3.3.3"}});
    QWidget window;
    auto* before = new QPushButton("Before", &window);
    auto* table = new InspectorTableView(&model, &window);
    auto* after = new QPushButton("After", &window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(table), static_cast<QWidget*>(after)})
        layout->addWidget(w);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 2}, {Qt::Key_Up, 0}, {Qt::Key_Right, 1}, {Qt::Key_Left, 1},
                 {Qt::Key_End, 2}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 2}};
    for (const auto& m : moves) {
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(model.index(1, 0));
        QTest::keyClick(table, m.key);
        EXPECT_EQ(table->currentIndex(), model.index(m.row, 0)) << QKeySequence(m.key).toString().toStdString();
        EXPECT_TRUE(table->hasFocus()) << "no cell field opens from the keyboard";
    }

    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab leaves the table";
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_Backtab);
    EXPECT_TRUE(before->hasFocus()) << "Backtab leaves the table";

    // A click opens the address's read-only field; Tab there leaves the table too.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model.index(1, 1)).center());
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field) << "the clicked address opens its field";
    EXPECT_EQ(field->text(), "2.2.2.2");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    // An empty table is no Tab stop.
    model.setRows({});
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}

} // namespace
} // namespace kv

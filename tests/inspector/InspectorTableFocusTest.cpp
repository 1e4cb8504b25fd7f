// The inspector's tables keep no selection: a clicked cell shows no focus box, while the cell the
// keyboard moved to shows the kit's ring in the inspector's tint.
#include "inspector/InspectorTableModel.h"
#include "inspector/InspectorTableView.h"
#include "kit/Theme.h"
#include "support/FocusRingPixels.h"

#include <QApplication>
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
    EXPECT_FALSE(table.showsCellFocus());
    EXPECT_TRUE(shot() == before) << "a click marks nothing";

    QTest::keyClick(table.viewport(), Qt::Key_Down);
    ASSERT_EQ(table.currentIndex(), model.index(2, 0));
    EXPECT_TRUE(table.showsCellFocus());
    const QImage moved = shot();
    EXPECT_GT(test::focusRingPixels(moved.copy(table.visualRect(model.index(2, 0))), tint), 20);
    EXPECT_EQ(test::focusRingPixels(moved.copy(table.visualRect(model.index(1, 0))), tint), 0);

    // A click after the keyboard takes the ring away again.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model.index(0, 1)).center());
    EXPECT_FALSE(table.showsCellFocus());
    EXPECT_EQ(test::focusRingPixels(shot(), tint), 0);
}

} // namespace
} // namespace kv

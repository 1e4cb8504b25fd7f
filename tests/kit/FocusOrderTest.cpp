// Tab stops ordered by group: each group's stops in turn, whatever order they were made in.
#include "kit/FocusOrder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(FocusOrder, StopsGoGroupByGroupKeepingTheirOrderWithinEachAndSkipWhatTakesNoTab) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* areas[3];
    for (QWidget*& a : areas) layout->addWidget(a = new QWidget(&window));
    for (QWidget* a : areas) a->setLayout(new QVBoxLayout);
    // Made last area first, as a section built after the dock would be.
    auto add = [](QWidget* area, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(name), area);
        area->layout()->addWidget(b);
        return b;
    };
    QPushButton* dock = add(areas[2], "dock");
    add(areas[1], "content 1");
    auto* label = add(areas[1], "not a stop");
    label->setFocusPolicy(Qt::ClickFocus);
    add(areas[1], "content 2");
    add(areas[0], "tabs");
    orderFocus(&window, {focusInside(areas[0]), focusInside(areas[1]), focusInside(areas[2])});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QStringList visited;
    dock->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << static_cast<QPushButton*>(QApplication::focusWidget())->text();
    }
    // From the dock round: tabs, the content in its own order, the dock.
    EXPECT_EQ(visited, QStringList({"tabs", "content 1", "content 2", "dock"}));
}

} // namespace
} // namespace kv

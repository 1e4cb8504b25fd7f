// Where the keyboard focus goes when the control holding it hides or is disabled, when a sheet or a
// dialog closes, and when the control comes back.
#include "kit/FocusKeeper.h"
#include "kit/FocusRing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

// A window of three groups: the tabs, a row of three buttons with a fourth hidden in the middle's
// place, and a dock; and a row holding one button alone between the row and the dock.
struct Window {
    QWidget window;
    QWidget* tabs = group();
    QWidget* row = group();
    QWidget* alone = group();
    QWidget* dock = group();
    QPushButton* tab = button(tabs, "tab");
    QPushButton* left = button(row, "left");
    QPushButton* middle = button(row, "middle");
    QPushButton* swap = button(row, "swap");
    QPushButton* right = button(row, "right");
    QPushButton* solo = button(alone, "solo");
    QPushButton* overview = button(dock, "overview");

    Window() {
        FocusKeeper::install();
        auto* column = new QVBoxLayout(&window);
        for (QWidget* g : {tabs, row, alone, dock}) column->addWidget(g);
        swap->hide();
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* group() {
        auto* g = new QWidget(&window);
        new QHBoxLayout(g);
        return g;
    }
    static QPushButton* button(QWidget* group, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(name), group);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::StrongFocus);
        group->layout()->addWidget(b);
        FocusRing::track(b);
        return b;
    }
    QPushButton* named(const char* name) { return window.findChild<QPushButton*>(QString::fromLatin1(name)); }
};

QString focusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("none");
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

struct GoneCase {
    const char* name;
    const char* focused;
    std::function<void(Window&)> takeAway;
    const char* expected;
};

class FocusKeeperGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(FocusKeeperGone, TheFocusGoesToTheNearestStopOfTheGroup) {
    Window w;
    const GoneCase& c = GetParam();
    w.named(c.focused)->setFocus(Qt::TabFocusReason);
    c.takeAway(w);
    settle();
    EXPECT_EQ(focusName(), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusKeeperGone,
    ::testing::Values(
        // The next stop of its row, not the next of the window.
        GoneCase{"HiddenGoesToTheNextInTheRow", "middle", [](Window& w) { w.middle->hide(); }, "right"},
        GoneCase{"DisabledGoesToTheNextInTheRow", "middle", [](Window& w) { w.middle->setEnabled(false); }, "right"},
        // The last of its row: the one before it, not the next group.
        GoneCase{"LastHiddenGoesBack", "right", [](Window& w) { w.right->hide(); }, "middle"},
        GoneCase{"LastDisabledGoesBack", "right", [](Window& w) { w.right->setEnabled(false); }, "middle"},
        // Alone in its row: the next stop one floor up.
        GoneCase{"AloneGoesToTheNextOfTheWindow", "solo", [](Window& w) { w.solo->hide(); }, "overview"},
        // The row it is in hides or is disabled: the stop after the row.
        GoneCase{"RowHiddenGoesOnFromTheRow", "middle", [](Window& w) { w.row->hide(); }, "solo"},
        GoneCase{"RowDisabledGoesOnFromTheRow", "middle", [](Window& w) { w.row->setEnabled(false); }, "solo"},
        // Another control shows in its place as it hides: that one.
        GoneCase{"ReplacedGoesToWhatTakesItsPlace", "middle",
                 [](Window& w) {
                     w.middle->hide();
                     w.swap->show();
                 },
                 "swap"}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

TEST(FocusKeeper, TheNextStopShowsARingOnlyWhereTheGoneOneDid) {
    for (const auto& [reason, ringed] : {std::pair{Qt::TabFocusReason, true}, std::pair{Qt::MouseFocusReason, false}}) {
        Window w;
        w.middle->setFocus(reason);
        w.middle->setEnabled(false);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), w.right);
        EXPECT_EQ(FocusRing::shows(w.right), ringed) << "focus came by " << reason;
        EXPECT_FALSE(FocusRing::shows(w.overview));
    }
}

TEST(FocusKeeper, AControlThatComesBackTakesTheFocusBackUnlessTheUserActedMeanwhile) {
    {
        Window w;
        w.middle->setFocus(Qt::TabFocusReason);
        w.middle->setEnabled(false);
        settle();
        w.middle->setEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), w.middle);
        EXPECT_TRUE(FocusRing::shows(w.middle));
        w.middle->hide();
        settle();
        w.middle->show();
        EXPECT_EQ(QApplication::focusWidget(), w.middle);
    }
    {
        Window w;
        w.middle->setFocus(Qt::TabFocusReason);
        w.middle->hide();
        settle();
        QTest::keyClick(w.right, Qt::Key_Shift);
        w.middle->show();
        EXPECT_EQ(QApplication::focusWidget(), w.right) << "a key came in between";
    }
}

TEST(FocusKeeper, AClosedSheetGivesTheFocusBackToTheControlThatOpenedIt) {
    Window w;
    auto* sheet = new QWidget(&w.window);
    auto* inside = new QPushButton(QStringLiteral("Cancel"), sheet);
    sheet->hide();
    FocusKeeper::returnFocus(sheet);
    w.left->setFocus(Qt::TabFocusReason);
    sheet->setGeometry(w.window.rect());
    sheet->show();
    inside->setFocus(Qt::TabFocusReason);
    sheet->hide();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), w.left);
    EXPECT_TRUE(FocusRing::shows(w.left));

    // An opener that cannot take it yet: its neighbour holds it until the opener can.
    sheet->show();
    inside->setFocus(Qt::TabFocusReason);
    w.left->setEnabled(false);
    sheet->hide();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), w.middle);
    w.left->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), w.left);
}

TEST(FocusKeeper, AWindowWithNoOtherStopHasNoSuccessor) {
    QWidget window;
    auto* only = new QPushButton(QStringLiteral("only"), &window);
    FocusKeeper::install();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    only->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(FocusKeeper::successor(only), nullptr);
    only->hide(); // Qt's own way then, without a fault
}

} // namespace
} // namespace kv

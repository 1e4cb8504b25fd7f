#include "shell/ApplicationDismissWatch.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(ApplicationDismissWatch, KeysReachTheFilterOncePerPressAndCanBeSwallowed) {
    QLineEdit field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    ApplicationDismissWatch watch;
    QList<int> seen;
    ASSERT_TRUE(watch.watchKeys([&](int key) {
        seen.append(key);
        return key == Qt::Key_Escape;
    }));
    QTest::keyClick(field.windowHandle(), Qt::Key_A);
    QTest::keyClick(field.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_A, Qt::Key_Escape}));
    EXPECT_EQ(field.text(), QStringLiteral("a")); // the swallowed Escape never reached the field

    watch.stopKeys();
    QTest::keyClick(field.windowHandle(), Qt::Key_B);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
}

TEST(ApplicationDismissWatch, LosingTheActiveStateCountsOnALaterTurnUnlessItCameBack) {
    Qt::ApplicationState state = Qt::ApplicationActive;
    ApplicationDismissWatch watch([&] { return state; });
    int outside = 0;
    ASSERT_TRUE(watch.watchOutsideClicks([&] { ++outside; }));
    const auto report = [&](Qt::ApplicationState s) {
        state = s;
        emit qApp->applicationStateChanged(s);
    };

    report(Qt::ApplicationInactive);
    EXPECT_EQ(outside, 0); // deferred to a later turn
    QCoreApplication::processEvents();
    EXPECT_EQ(outside, 1);

    // Focus moving between two of the application's windows: inactive, then active again at once.
    report(Qt::ApplicationActive);
    report(Qt::ApplicationInactive);
    report(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    EXPECT_EQ(outside, 1);

    watch.stopOutsideClicks();
    report(Qt::ApplicationInactive);
    QCoreApplication::processEvents();
    EXPECT_EQ(outside, 1);
}

} // namespace

/*
 * Gives three QProcess objects away to ProcessReaper and checks that each is ended where needed
 * and deleted. Process exits come through the real event loop, while the 5 s grace before SIGKILL
 * runs on the manual clock, so the stubborn child lives until the test advances it.
 */
#include "platform/ProcessReaper.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;

TEST(ProcessReaper, EndsAndFreesReleasedChildrenWithoutBlocking) {
    ManualClock clock;
    ManualScheduler sched(clock);

    // A child that ignores SIGTERM: only the later SIGKILL ends it.
    auto* stubborn = new QProcess;
    stubborn->setChildProcessModifier([] { ::signal(SIGTERM, SIG_IGN); });
    stubborn->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(stubborn->waitForStarted());
    // A child that ends on SIGTERM, and one that never started.
    auto* plain = new QProcess;
    plain->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(plain->waitForStarted());
    auto* never = new QProcess;
    // QPointers turn null when their object is deleted, so they can still be asked after release()
    // has taken the raw pointers.
    QPointer<QProcess> watchPlain(plain), watchNever(never), watchStubborn(stubborn);

    ProcessReaper::release(stubborn, sched, 5s);
    ProcessReaper::release(plain, sched, 5s);
    ProcessReaper::release(never, sched, 5s);
    // Three were released but two count, as the one that never started has no exit to wait for.
    EXPECT_EQ(ProcessReaper::pendingCount(), 2);

    EXPECT_TRUE(QTest::qWaitFor([] { return ProcessReaper::pendingCount() == 1; }, 10000));
    // Delivers deletions still queued, so the null checks do not hang on when the loop gets to
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchPlain.isNull());
    EXPECT_TRUE(watchNever.isNull());
    EXPECT_FALSE(watchStubborn.isNull());

    sched.advance(5.0);
    EXPECT_TRUE(QTest::qWaitFor([] { return ProcessReaper::pendingCount() == 0; }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchStubborn.isNull());
}

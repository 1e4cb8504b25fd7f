// Background jobs when the process is out of descriptors: a pool thread that had to be made then
// could not make its event loop and would end the process; the job runs in place instead, and its
// result arrives as always, later and queued. With descriptors to spare it runs on a pool thread.
#include "platform/BackgroundJob.h"
#include "support/NoDescriptorsLeft.h"

#include <QObject>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

using namespace kv;
using namespace kv::test;

TEST(BackgroundJob, OutOfDescriptorsTheJobRunsInPlaceAndItsResultStillArrivesQueued) {
    if (const char* why = NoDescriptorsLeft::unusableBecause()) GTEST_SKIP() << why;
    QObject context;
    for (const bool exhausted : {true, false}) {
        SCOPED_TRACE(exhausted ? "out of descriptors" : "descriptors to spare");
        std::optional<NoDescriptorsLeft> none;
        if (exhausted) none.emplace();
        QThread* ranOn = nullptr;
        std::optional<int> result;
        runInBackground(&context, [&ranOn] { ranOn = QThread::currentThread(); return 42; },
                        [&result](int r) { result = r; });
        none.reset();
        EXPECT_FALSE(result) << "delivered before the call returned";
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        EXPECT_EQ(*result, 42);
        EXPECT_EQ(ranOn == QThread::currentThread(), exhausted);
    }
}

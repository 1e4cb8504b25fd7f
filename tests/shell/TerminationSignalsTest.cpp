#include "shell/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace kv;

namespace {

// The SigIgn mask a child process reports for itself.
quint64 childIgnoredSignals() {
    QProcess child;
    child.start(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/status")});
    EXPECT_TRUE(child.waitForFinished(10000));
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("SigIgn:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
    ADD_FAILURE() << "no SigIgn line";
    return ~0ull;
}

TEST(TerminationSignals, EachSignalQuitsOnTheMainThreadAndChildrenKeepTheDefault) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QList<int> received;
        QThread* thread = nullptr;
        TerminationSignals catcher([&](int s) {
            received.append(s);
            thread = QThread::currentThread();
        });
        ASSERT_TRUE(catcher.isActive());
        ::raise(signal); // the default action would end this test program
        EXPECT_TRUE(received.isEmpty()); // nothing runs inside the handler
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
        EXPECT_EQ(received, QList<int>{signal});
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());

        // Caught, not ignored: a child starts with the default disposition.
        const quint64 ignored = childIgnoredSignals();
        EXPECT_EQ(ignored & (1ull << (signal - 1)), 0u);
        EXPECT_EQ(ignored & 0x4000u, 0u); // SIGTERM
    }
    // Once the object is gone the previous dispositions are back.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

} // namespace

// When a second launch tells what it waits for, on a clock the test moves: the launch runs here,
// against the lock held by a child process that says it is starting (its channel takes requests it
// does not answer yet) or quitting (its channel closed).
#include "shell/SingleInstance.h"

#include "platform/UniqueFd.h"
#include "support/LockHolderProcess.h"
#include "support/ManualClock.h"
#include "support/SocketDir.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// A clock moved by another thread, counting how often it is read.
class SteppedClock final : public Clock {
public:
    Date now() const override { return Date(uptime()); }
    Uptime uptime() const override {
        ++reads_;
        return Uptime(micros_.load());
    }
    void set(Uptime t) { micros_ = t.count(); }
    int reads() const { return reads_; }

private:
    std::atomic<qint64> micros_{1'000'000'000};
    mutable std::atomic<int> reads_{0};
};

// Standard error, caught while the object lives.
class CaughtStderr {
public:
    CaughtStderr() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) return;
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(fds_[1], STDERR_FILENO);
    }
    ~CaughtStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        for (const int fd : {saved_, fds_[0], fds_[1]}) ::close(fd);
    }
    // What was written so far, waiting up to `waitMs` for anything new.
    QByteArray read(int waitMs) {
        pollfd p{fds_[0], POLLIN, 0};
        while (::poll(&p, 1, waitMs) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text_.append(buffer, n);
            waitMs = 0;
        }
        return text_;
    }

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
    QByteArray text_;
};

// Until `done`, or false after a long while.
bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer limit(60000);
    while (!done())
        if (limit.hasExpired()) return false;
        else ::usleep(1000);
    return true;
}

TEST(SingleInstance, AWaitingLaunchTellsWhatItWaitsForAfterThreeSecondsWhetherTheHolderIsStartingOrQuitting) {
    for (const char* stage : {"starting", "quitting"}) {
        SCOPED_TRACE(stage);
        TempDir dir;
        SocketDir runtime;
        const QString data = dir.file(QStringLiteral("Kestravine"));
        ASSERT_TRUE(QDir().mkpath(data));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LockHolderProcess holder;
        ASSERT_TRUE(holder.start(data + QStringLiteral("/instance.lock"), QLatin1String(stage))) << holder.why.toStdString();
        UniqueFd listener;
        if (QByteArray(stage) == "starting") {
            // Connections wait in the kernel's backlog, never accepted, as while the holder loads.
            const QByteArray address = ReopenChannel::address(SingleInstance::socketPath(runtime.path(), data));
            listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_un addr {};
            addr.sun_family = AF_UNIX;
            ASSERT_LT(std::size_t(address.size()), sizeof addr.sun_path);
            ::memcpy(addr.sun_path, address.constData(), size_t(address.size()));
            ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ASSERT_EQ(::listen(listener.get(), 4), 0);
        }

        SteppedClock clock;
        ManualClock idle;
        ManualScheduler scheduler(idle);
        const Uptime began = clock.uptime();
        CaughtStderr caught;
        SingleInstance instance(data, runtime.path(), {}, scheduler, clock);
        // Lets the launch look at the clock a few times, after moving it to `seconds` after its start.
        const auto settle = [&] {
            const int reads = clock.reads();
            return waitUntil([&] { return clock.reads() >= reads + 10; });
        };
        const auto at = [&](double seconds) {
            clock.set(began + kv::seconds(seconds));
            return settle();
        };
        std::future<std::pair<QByteArray, QByteArray>> driver = std::async(std::launch::async, [&] {
            std::pair<QByteArray, QByteArray> said;
            // The launch has taken the time it started at before the clock moves.
            if (settle() && at(2.9)) said.first = caught.read(0);
            if (at(3.0)) {
                (void)waitUntil([&] { return caught.read(0).contains('\n'); });
                said.second = caught.read(0);
            }
            // The holder ends; the launch runs in its place.
            listener.reset();
            ::kill(pid_t(holder.pid()), SIGKILL);
            return said;
        });
        const std::optional<int> leave = instance.claim();
        const auto [before, after] = driver.get();
        EXPECT_EQ(leave, std::nullopt);
        EXPECT_TRUE(instance.holdsLock());
        EXPECT_EQ(before, QByteArray()) << "said before three seconds";
        const QString pid = QString::number(holder.pid());
        EXPECT_EQ(QString::fromLocal8Bit(after),
                  QStringLiteral("Kestravine is waiting for its instance for %1 (process %2), which is still %3. "
                                 "If it stays stuck, end it with: kill -KILL %2\n")
                      .arg(data, pid, QLatin1String(stage)));
    }
}

} // namespace

#pragma once
// The demo build of the application run as a real process (offscreen, no desktop) in a home of the
// test's own: its config, data and runtime folders, the scenario its feed replays, and the steps the
// tests take with it (launch, wait for its lock, reach it, quit it).
#include "shell/ReopenChannel.h"
#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <sys/stat.h>

namespace kv::test {

struct DemoHome {
    DemoHome(const QString& root, const QString& runtime) : root(root), runtime(runtime) {
        for (const char* sub : {"config", "data"}) QDir(root).mkpath(QString::fromLatin1(sub));
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("KESTRAVINE_LOG_SCENARIO"), QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }
    QString dataFolder() const { return root + QStringLiteral("/data/Kestravine"); }
    QString configFolder() const { return root + QStringLiteral("/config/Kestravine"); }
    QString lockFile() const { return dataFolder() + QStringLiteral("/instance.lock"); }
    // The feed replays `lines` instead of the usual scenario.
    void useScenario(const QStringList& lines) {
        const QString file = root + QStringLiteral("/feed.scenario");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        env.insert(QStringLiteral("KESTRAVINE_LOG_SCENARIO"), file);
    }
    QByteArray channel() const {
        return ReopenChannel::address(SingleInstance::socketPath(runtime, dataFolder()));
    }
    void launch(QProcess& p) const {
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KV_DEMO_APP), {});
        EXPECT_TRUE(p.waitForStarted(10000));
    }

    QString root, runtime;
    QProcessEnvironment env;
};

// A runtime folder as a login session makes it: private to the user.
inline QString privateFolder(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A reopen request from another thread, tried until the instance (which answers once it has
// started) answers or the time is up; this thread keeps its event loop turning.
inline bool reopenDemo(const QByteArray& address, int timeoutMs) {
    std::future<bool> answer = std::async(std::launch::async, [=] {
        const QDeadlineTimer deadline(timeoutMs);
        while (!ReopenChannel::sendReopen(address, int(std::max<qint64>(deadline.remainingTime(), 1))))
            if (deadline.hasExpired()) return false;
            else QThread::msleep(50);
        return true;
    });
    (void)QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          timeoutMs + 5000);
    return answer.get();
}

// Asks the instance to quit (SIGTERM, which writes the history) and waits for a clean exit.
inline void quitDemo(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

} // namespace kv::test

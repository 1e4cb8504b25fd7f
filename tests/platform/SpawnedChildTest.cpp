// A child started as the application starts its sensor feed: it ends with the process that started
// it, however and whenever that one went (killed while the child holds off SIGTERM, or gone the moment
// the start returned, before the child's program has run a line); and a program that cannot start is
// reported as such, with nothing left behind.
#include "platform/SpawnedChild.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

const QString kStarter = QStringLiteral(KV_BUILD_DIR "/helpers/dying_starter");
const QStringList kFeedArguments{
    QStringLiteral("stream"),  QStringLiteral("--style"),     QStringLiteral("ndjson"),
    QStringLiteral("--level"), QStringLiteral("default"),     QStringLiteral("--predicate"),
    QStringLiteral("process == \"ControlCenter\" AND eventMessage CONTAINS \"activity attributions changed\"")};

struct Tool {
    const char* name;
    QString program;
};
const Tool kTools[] = {{"the stand-in log tool", QStringLiteral(KV_LOG_STANDIN)},
                       {"the platform's log tool", QStringLiteral(KV_LOG_PROGRAM)}};

// What the helper saw of the program it had started from a process that then died.
std::string endOf(const QString& when, const QString& program, const QProcessEnvironment& env) {
    QProcess starter;
    starter.setProcessEnvironment(env);
    starter.start(kStarter, QStringList{when, program} + kFeedArguments);
    if (!starter.waitForFinished(120000)) {
        starter.kill();
        starter.waitForFinished();
        return "the helper hung";
    }
    return starter.readAllStandardOutput().trimmed().toStdString();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

} // namespace

// The stand-in holds off SIGTERM here, as a scenario may ask: only a signal it cannot catch ends it.
TEST(SpawnedChild, EndsWhenTheProcessThatStartedItIsKilled) {
    TempDir dir;
    const QString scenario = dir.file(QStringLiteral("hold.scenario"));
    ASSERT_TRUE(writeFile(scenario, "@hold-term\n@line ready\n@wait\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRAVINE_LOG_SCENARIO"), scenario);
    EXPECT_EQ(endOf(QStringLiteral("after:ready"), QStringLiteral(KV_LOG_STANDIN), env), "ended signal 9");
    env.remove(QStringLiteral("KESTRAVINE_LOG_SCENARIO"));
    EXPECT_EQ(endOf(QStringLiteral("after:"), QStringLiteral(KV_LOG_PROGRAM), env), "ended signal 9");
}

// The parent is gone before the program could look for it: by then it has a new parent, which must
// not keep it running. Several rounds, as the moment the program's first line runs varies.
TEST(SpawnedChild, EndsWhenTheProcessThatStartedItIsGoneAtOnce) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KESTRAVINE_LOG_SCENARIO")); // the stand-in then waits for ever
    for (const Tool& tool : kTools)
        for (int round = 0; round < 5; ++round)
            EXPECT_THAT(endOf(QStringLiteral("at-once"), tool.program, env), ::testing::StartsWith("ended "))
                << tool.name << ", round " << round;
}

TEST(SpawnedChild, AProgramThatCannotStartIsAnErrorWithNothingLeftOpen) {
    TempDir dir;
    const QString plain = dir.file(QStringLiteral("not-executable"));
    ASSERT_TRUE(writeFile(plain, "#!/bin/sh\nexit 0\n"));
    const struct {
        QString program;
        int error;
    } cases[] = {{dir.file(QStringLiteral("missing")), ENOENT}, {plain, EACCES}, {dir.path(), EACCES}};
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const int before = openDescriptors();
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_EQ(spawnInOwnGroup(c.program, {}, output[1], error), std::nullopt) << c.program.toStdString();
        EXPECT_EQ(error, c.error) << c.program.toStdString();
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child was left to collect";
    ::close(output[0]);
    ::close(output[1]);
}

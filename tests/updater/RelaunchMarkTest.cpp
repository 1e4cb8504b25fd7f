// The mark by which an application started by the update's swap tells that its start-up is done.
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "updater/RelaunchMark.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

TEST(RelaunchMark, IsTakenFromTheEnvironmentAndMadeOnceAsANewOwnerOnlyFile) {
    TempDir dir;
    const QString path = dir.file("Kestravine.app.update-started.42");
    {
        ScopedEnv env(RelaunchMark::kVariable, QFile::encodeName(path));
        RelaunchMark mark = RelaunchMark::take();
        EXPECT_EQ(mark.path(), path);
        // No program started from here on inherits it.
        EXPECT_EQ(std::getenv(RelaunchMark::kVariable), nullptr);
        EXPECT_TRUE(mark.signal());
        EXPECT_FALSE(mark.signal()); // once
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);

    // Started otherwise: nothing to make.
    EXPECT_TRUE(RelaunchMark::take().path().isEmpty());
    EXPECT_FALSE(RelaunchMark().signal());

    // Never over something there, never through a link, never a relative path.
    QFile existing(dir.file("existing"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    EXPECT_FALSE(RelaunchMark(dir.file("existing")).signal());
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("link")));
    EXPECT_FALSE(RelaunchMark(dir.file("link")).signal());
    EXPECT_FALSE(QFile::exists(dir.file("elsewhere")));
    EXPECT_FALSE(RelaunchMark(QStringLiteral("relative-mark")).signal());
    EXPECT_FALSE(QFile::exists(QStringLiteral("relative-mark")));
}

#include "platform/linux/JsonDefaultsStore.h"
#include "platform/linux/OwnerOnlyFiles.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

mode_t modeOf(const QString& p) {
    struct stat st {};
    ::lstat(QFile::encodeName(p).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(JsonDefaultsStore, EveryTypeReadsBackWithItsOwnType) {
    TempDir dir;
    const QString path = dir.file("cfg/Kestravine/defaults.json");
    const Date when = Date(std::chrono::microseconds(1741944413123456));
    {
        JsonDefaultsStore s(path);
        s.setValue("b", true);
        s.setValue("i", std::int64_t(9007199254740993)); // beyond a double's exact range
        s.setValue("d", 1.0);
        s.setValue("s", QStringLiteral("70"));
        s.setValue("t", when);
        s.setValue("gone", true);
        s.remove("gone");
    }
    JsonDefaultsStore r(path);
    EXPECT_EQ(r.value("b"), DefaultValue(true));
    EXPECT_EQ(r.value("i"), DefaultValue(std::int64_t(9007199254740993)));
    EXPECT_EQ(r.value("d"), DefaultValue(1.0)); // a double stays a double even when whole
    EXPECT_EQ(r.value("s"), DefaultValue(QStringLiteral("70")));
    EXPECT_EQ(r.value("t"), DefaultValue(when));
    EXPECT_FALSE(r.contains("gone"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.file("cfg/Kestravine")), 0700u);
}

TEST(JsonDefaultsStore, WritesAreDebouncedUntilTheDelayOrAFlush) {
    TempDir dir;
    const QString path = dir.file("defaults.json");
    ManualClock clock;
    ManualScheduler sched(clock);
    JsonDefaultsStore s(path, &sched);
    s.setValue("a", true);
    EXPECT_FALSE(QFile::exists(path));
    sched.advance(JsonDefaultsStore::kWriteDelay);
    EXPECT_TRUE(QFile::exists(path));
    s.setValue("a", false);
    s.flush();
    EXPECT_EQ(JsonDefaultsStore(path).value("a"), DefaultValue(false));
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST(JsonDefaultsStore, DamagedOrForeignFilesReadAsEmpty) {
    TempDir dir;
    const QString path = dir.file("defaults.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"a\": {\"type\": \"bool\", \"value\": \"yes\"}, \"b\": {\"type\": \"integer\", \"value\": 3}, "
                "\"c\": [1], \"d\": {\"type\": \"string\", \"value\": \"ok\"}}");
    }
    JsonDefaultsStore s(path);
    EXPECT_EQ(s.keys(), QStringList{"d"}); // a value of the wrong form is absent, not converted

    // A link to a valid file is not followed.
    const QString link = dir.file("link.json");
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(JsonDefaultsStore(link).keys().isEmpty());
    EXPECT_EQ(readOwnedFile(link).refusal, ReadRefusal::notRegular);
}

TEST(OwnerOnlyFiles, RefusesFilesOfAnotherOwnerAndNarrowsWideModes) {
    TempDir dir;
    const QString path = dir.file("x.json");
    ASSERT_TRUE(writeOwnerOnlyFile(path, "{}"));
    // An injected owner stands in for a file of another user (CI runs as root, where chown proves nothing).
    EXPECT_EQ(readOwnedFile(path, ::geteuid() + 1).refusal, ReadRefusal::notOwned);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    const auto r = readOwnedFile(path);
    ASSERT_TRUE(r.bytes);
    EXPECT_EQ(*r.bytes, QByteArray("{}"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readOwnedFile(dir.file("missing")).refusal, ReadRefusal::missing);
    EXPECT_EQ(readOwnedFile(dir.path()).refusal, ReadRefusal::notRegular);
}

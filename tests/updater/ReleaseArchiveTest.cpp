// Unpacking the release archive: every entry checked, nothing written outside the folder.
#include "ReleaseFiles.h"
#include "support/TempDir.h"
#include "updater/ReleaseArchive.h"
#include "updater/UpdateManager.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;
using E = TarEntry;

namespace {

// The folder name each unpack here is told to expect as the application; links that are accepted
// lie below it and lead to places below it.
const QString kApp = QStringLiteral("Kestravine.app");

// Every path below `root`, relative, sorted.
QStringList tree(const QString& root) {
    QStringList found;
    // System is needed to list dangling links and fifos, and Hidden to list dot names, so a stray
    // entry of either sort cannot go unnoticed. Links are listed but not entered, as
    // FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare whole lists. The sort is
    // case-sensitive, so "Kestravine.tar.xz" comes before "keep".
    found.sort();
    return found;
}

// Lays out work/mount, work/keep and the archive as siblings, so an entry named "../keep" aims
// exactly at the file beside the unpack folder. Each test gets a new fixture and so a new folder,
// but several runs within one test share the mount and must empty it themselves.
struct Unpack : ::testing::Test {
    TempDir dir;
    QString mount;
    QString archive;
    void SetUp() override {
        mount = dir.file(QStringLiteral("work/mount"));
        archive = dir.file(QStringLiteral("work/Kestravine.tar.xz"));
        ASSERT_TRUE(QDir().mkpath(mount));
        // Something beside the unpack folder that an entry might try to reach.
        QFile outside(dir.file(QStringLiteral("work/keep")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("untouched");
    }
    // Packs the entries and unpacks them into the shared mount; an empty result means success, a
    // string means refusal. The check on writeTar is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::optional<QString> run(const std::vector<E>& entries, ReleaseArchive::Limits limits = {}, bool xz = true) {
        EXPECT_TRUE(writeTar(archive, entries, xz));
        return ReleaseArchive::unpack(archive, mount, kApp, limits);
    }
    // Nothing outside the unpack folder changed.
    void expectOutsideUntouched() {
        // The pattern drops what lies below work/mount/ but keeps "work/mount" itself, which lacks
        // the final slash. Anything else new or missing under the temporary folder breaks the
        // equality.
        EXPECT_EQ(tree(dir.path()).filter(QRegularExpression(QStringLiteral("^(?!work/mount/)"))),
                  QStringList({QStringLiteral("work"), QStringLiteral("work/Kestravine.tar.xz"), QStringLiteral("work/keep"),
                               QStringLiteral("work/mount")}));
        // The listing alone would miss a file overwritten in place, so the content is compared
        // too.
        EXPECT_EQ(readAll(dir.file(QStringLiteral("work/keep"))), QByteArray("untouched"));
    }
};

} // namespace

TEST_F(Unpack, WritesFilesFoldersAndInsideLinksUnderTheUmask) {
    const auto failure = run({E::folder("./"), E::folder("Kestravine.app"), E::file("Kestravine.app/kestravine", "#!/bin/sh\n", 04777),
                              E::file("./Kestravine.app//lib/data", "abc", 0666), E::link("Kestravine.app/current", "lib"),
                              E::link("Kestravine.app/lib/up", "../kestravine"), E::hardLink("Kestravine.app/same", "Kestravine.app/lib/data")});
    ASSERT_EQ(failure, std::nullopt);
    // "./" adds nothing, "./Kestravine.app//lib/data" lands at its tidied path, and lib appears
    // although no entry declares it.
    EXPECT_EQ(tree(mount), QStringList({"Kestravine.app", "Kestravine.app/current", "Kestravine.app/kestravine", "Kestravine.app/lib",
                                        "Kestravine.app/lib/data", "Kestravine.app/lib/up", "Kestravine.app/same"}));
    EXPECT_EQ(readAll(mount + "/Kestravine.app/same"), QByteArray("abc"));
    EXPECT_EQ(readAll(mount + "/Kestravine.app/current/data"), QByteArray("abc"));
    // The test runs with umask 077 (as the application does) or looser; set-id bits never survive.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(mount + "/Kestravine.app/kestravine").constData(), &st), 0);
    // The entry asks for 04777. Under umask 077 the result must be 0700, and masking with 07777
    // keeps a surviving set-id bit visible.
    EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask);
    ASSERT_EQ(::stat(QFile::encodeName(mount + "/Kestravine.app/lib/data").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    expectOutsideUntouched();
}

TEST_F(Unpack, RefusesEntriesThatLeaveTheFolderOrAreNotPlainFiles) {
    struct Case {
        const char* what;
        std::vector<E> entries;
    };
    // Each list holds one forbidden thing, with the entries before it only setting the scene. In
    // "climb after a name" the target self/../.. looks harmless as text, but self is a link's
    // name, and ".." after a link climbs from where that link leads.
    const std::vector<Case> cases = {
        {"absolute path", {E::file("/tmp/kv-evil", "x")}},
        {"climbing path", {E::file("../keep", "x")}},
        {"climbing in the middle", {E::folder("a"), E::file("a/../../keep", "x")}},
        {"absolute link", {E::folder("Kestravine.app"), E::link("Kestravine.app/out", "/etc")}},
        {"link out of the tree", {E::folder("Kestravine.app"), E::link("Kestravine.app/out", "../..")}},
        {"link beside the application", {E::folder("Kestravine.app"), E::link("Kestravine.app/neighbour", "../other")}},
        {"executable leading to another application",
         {E::folder("Other.app"), E::file("Other.app/x", "x"), E::folder("Kestravine.app"), E::link("Kestravine.app/kestravine", "../Other.app/x")}},
        {"link out from deeper", {E::folder("Kestravine.app"), E::folder("Kestravine.app/a"), E::link("Kestravine.app/a/out", "../..")}},
        {"a link outside the application", {E::folder("a"), E::link("a/l", ".")}},
        {"the application is a link", {E::folder("Other.app"), E::link("Kestravine.app", "Other.app")}},
        {"climb after a name",
         {E::folder("Kestravine.app"), E::folder("Kestravine.app/a"), E::link("Kestravine.app/self", "."),
          E::link("Kestravine.app/a/out", "self/../..")}},
        {"a file through an inside link",
         {E::folder("Kestravine.app"), E::folder("Kestravine.app/a"), E::link("Kestravine.app/l", "a"), E::file("Kestravine.app/l/evil", "x")}},
        {"a file through a link out", {E::folder("Kestravine.app"), E::link("Kestravine.app/l", "../"), E::file("Kestravine.app/l/keep", "x")}},
        {"hard link out", {E::hardLink("h", "../keep")}},
        {"hard link to a file not unpacked", {E::hardLink("h", "Kestravine.app/none")}},
        {"absolute hard link", {E::hardLink("h", "/etc/passwd")}},
        {"fifo", {E::fifo("pipe")}},
        {"the same file twice", {E::file("f", "1"), E::file("f", "2")}},
    };
    for (const Case& c : cases) {
        // Entries left by the previous case could cause a refusal of their own and hide that this
        // case's rule no longer works.
        QDir(mount).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mount));
        EXPECT_TRUE(run(c.entries).has_value()) << c.what;
        expectOutsideUntouched();
        // This path is outside the temporary folder, so the listing above cannot see it.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/kv-evil")));
        // The listing also skips the inside of the mount, where a fifo would have been made.
        EXPECT_FALSE(QFile::exists(mount + "/pipe")) << c.what;
    }
}

TEST_F(Unpack, CapsEntriesAndBytesAndRefusesDamagedOrOtherArchives) {
    // Three entries, the folder included, and 600 + 500 = 1100 bytes. Limits of exactly 3 and 1100
    // pass; one entry or one byte less is refused.
    const std::vector<E> three = {E::folder("a"), E::file("a/x", QByteArray(600, 'x')), E::file("a/y", QByteArray(500, 'y'))};
    EXPECT_EQ(run(three, {3, 1100}), std::nullopt);
    QDir(mount).removeRecursively();
    QDir().mkpath(mount);
    EXPECT_TRUE(run(three, {2, 1100}).has_value());
    QDir(mount).removeRecursively();
    QDir().mkpath(mount);
    EXPECT_TRUE(run(three, {3, 1099}).has_value());
    QDir(mount).removeRecursively();
    QDir().mkpath(mount);
    // A plain tar is not a release archive.
    EXPECT_TRUE(run(three, {}, false).has_value());

    // Damaged xz data: the archive cut short, and a flipped byte in the middle.
    std::vector<E> big = {E::folder("a")};
    QByteArray noise(200000, Qt::Uninitialized);
    // Repeatable bytes that compress poorly, starting 0, 187, 119, so that the middle of the
    // archive falls within the file's data.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    big.push_back(E::file("a/noise", noise));
    ASSERT_TRUE(writeTar(archive, big));
    const QByteArray whole = readAll(archive);
    for (const QByteArray& damaged : {whole.left(whole.size() / 2), QByteArray(whole).replace(whole.size() / 2, 1, "\x5a")}) {
        QDir(mount).removeRecursively();
        QDir().mkpath(mount);
        // Written directly, since run() would pack a sound archive over the damaged one.
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        // Closing flushes QFile's buffer; unpack opens the archive by path and must find all the
        // bytes there.
        f.close();
        EXPECT_TRUE(ReleaseArchive::unpack(archive, mount, kApp).has_value());
    }
    // Not an archive at all; and no archive.
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("just text");
    f.close();
    EXPECT_TRUE(ReleaseArchive::unpack(archive, mount, kApp).has_value());
    EXPECT_TRUE(ReleaseArchive::unpack(dir.file(QStringLiteral("none")), mount, kApp).has_value());
    // Through the updater, every refusal is a failed tool run.
    const auto failure = UpdateManager::attachDMG(archive, mount);
    ASSERT_TRUE(failure.has_value());
    ASSERT_TRUE(std::holds_alternative<UpdateError>(*failure));
    EXPECT_EQ(std::get<UpdateError>(*failure).kind, UpdateError::Case::processFailed);
    expectOutsideUntouched();
}

TEST(ReleaseArchiveRules, PathsAndLinkTargets) {
    using ReleaseArchive::linkStaysInside;
    using ReleaseArchive::normalizedEntryPath;
    EXPECT_EQ(normalizedEntryPath("./a//b/./c/"), std::string("a/b/c"));
    // An empty string names the unpack folder itself and is accepted, unlike nullopt, which means
    // refused.
    EXPECT_EQ(normalizedEntryPath("./"), std::string());
    // Any ".." segment is refused, even one that would cancel out; dots within a name, as in
    // "..a", are ordinary.
    EXPECT_EQ(normalizedEntryPath("a/.."), std::nullopt);
    EXPECT_EQ(normalizedEntryPath("/a"), std::nullopt);
    EXPECT_EQ(normalizedEntryPath(""), std::nullopt);
    EXPECT_EQ(normalizedEntryPath("..a/b.."), std::string("..a/b.."));
    // The link sits in a/b, so two climbs reach the top and x stays inside; a third climb would
    // leave.
    EXPECT_TRUE(linkStaysInside("a/b/l", "../../x"));
    EXPECT_TRUE(linkStaysInside("a/l", "./x/y"));
    EXPECT_FALSE(linkStaysInside("a/b/l", "../../../x"));
    // Climbs may only come first in a target: once a name has appeared, ".." is refused even if
    // the text stays inside.
    EXPECT_FALSE(linkStaysInside("l", "x/../y"));
    EXPECT_FALSE(linkStaysInside("l", ""));
    EXPECT_FALSE(linkStaysInside("l", "/x"));
}

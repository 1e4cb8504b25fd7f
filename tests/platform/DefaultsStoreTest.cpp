/*
 * Checks how a JsonDefaultsStore loads, saves and protects its JSON file, and how the owner-only
 * reader and writer treat owner, mode and links, using real files in temporary folders. The usual
 * path is to put a file, link or folder in place, open a store on it, change a value, then read
 * the raw bytes or open a second store to see what reached the disk. Only the debounce test passes
 * a scheduler. The others count on setValue writing before it returns, so they inspect the file or
 * unsavable() directly after the call. Inner braces end a store's life before the disk is
 * examined.
 */
#include "platform/linux/JsonDefaultsStore.h"
#include "platform/linux/OwnerOnlyFiles.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// WriteOnly empties an existing file, and the destructor closes it before the caller goes on. The
// mode comes from the umask, so a later 0600 on such a file is the work of the code under test.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// AllEntries lets a folder that was moved aside count too, and System is needed for links whose
// target is missing, which QDir otherwise leaves out. The result holds bare names, so callers join
// them to the folder again.
QStringList recoveryFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("defaults-recovery-*.json")},
                                  QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type and keeps the permission bits. A failed call leaves the zeroed struct, and the resulting 0
// matches none of the modes expected here.
mode_t modeOf(const QString& p) {
    struct stat st {};
    ::lstat(QFile::encodeName(p).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(JsonDefaultsStore, EveryTypeReadsBackWithItsOwnType) {
    TempDir dir;
    const QString path = dir.file("cfg/Kestravine/defaults.json");
    // The time ends in 123456 microseconds, so a store that kept only whole milliseconds would
    // lose the last 456 and fail the comparison.
    const Date when = Date(std::chrono::microseconds(1741944413123456));
    {
        JsonDefaultsStore s(path);
        s.setValue("b", true);
        // This is 2^53 + 1. Passed through a JSON number held as a double it would come back as
        // 9007199254740992, which is why the file keeps integers as text, such as "7" in the
        // hand-written files below.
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
    // The test makes neither folder itself, so this mode is the one they get when a save has to
    // create the way to the file.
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
    // The manual clock moves only here, by exactly the delay, so the file's absence just before
    // and its presence just after pin the write to the timer and not to setValue.
    sched.advance(JsonDefaultsStore::kWriteDelay);
    EXPECT_TRUE(QFile::exists(path));
    s.setValue("a", false);
    s.flush();
    // A second store without a scheduler reads the disk while the first is still alive, so the
    // value must come from the flush and not from memory or a destructor.
    EXPECT_EQ(JsonDefaultsStore(path).value("a"), DefaultValue(false));
    // A flush also has to drop the timer that the last setValue started, or a needless write would
    // follow later.
    EXPECT_EQ(sched.pendingCount(), 0u);
}

TEST(JsonDefaultsStore, DamagedOrForeignFilesReadAsEmpty) {
    TempDir dir;
    const QString path = dir.file("defaults.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The document parses as a whole, but three entries break the stored form: "a" claims bool
        // and holds text, "b" claims integer and holds a number where text is wanted, and "c" is
        // no type and value object. Only "d" is left as a key.
        f.write("{\"a\": {\"type\": \"bool\", \"value\": \"yes\"}, \"b\": {\"type\": \"integer\", \"value\": 3}, "
                "\"c\": [1], \"d\": {\"type\": \"string\", \"value\": \"ok\"}}");
    }
    JsonDefaultsStore s(path);
    EXPECT_EQ(s.keys(), QStringList{"d"}); // a value of the wrong form is absent, not converted

    // The owner-only reader itself never follows a final link.
    const QString link = dir.file("link.json");
    // The link leads to the readable file from above, so the refusal can come only from the link
    // itself and not from what is behind it.
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(readOwnedFile(link).refusal, ReadRefusal::notRegular);
}

TEST(OwnerOnlyFiles, RefusesFilesOfAnotherOwnerAndNarrowsWideModes) {
    TempDir dir;
    const QString path = dir.file("x.json");
    ASSERT_TRUE(writeOwnerOnlyFile(path, "{}"));
    // An injected owner stands in for a file of another user (CI runs as root, where chown proves nothing).
    EXPECT_EQ(readOwnedFile(path, ::geteuid() + 1).refusal, ReadRefusal::notOwned);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // Reading is what narrows the mode: the file was set to 0644 just before, and no other call
    // comes between that and the 0600 expected below.
    const auto r = readOwnedFile(path);
    ASSERT_TRUE(r.bytes);
    EXPECT_EQ(*r.bytes, QByteArray("{}"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readOwnedFile(dir.file("missing")).refusal, ReadRefusal::missing);
    EXPECT_EQ(readOwnedFile(dir.path()).refusal, ReadRefusal::notRegular);
}

// A defaults file that is there but cannot be used (a stray comma of a hand edit, an empty file, a
// folder, a link that leads nowhere usable) is never written over: it is moved aside at once, and the
// store tells where, for this start only.
TEST(JsonDefaultsStore, AFileThatCannotBeUsedIsMovedAsideAtOnceAndReported) {
    const QByteArray kept = "{\"hideIcon\": {\"type\": \"bool\", \"value\": true},\n"
                            " \"frost\": {\"type\": \"double\", \"value\": 40}}";
    enum class Shape { danglingLink, loopingLink, linkToFolder, linkToForeignFile, strayComma, empty, folder };
    for (const Shape shape : {Shape::danglingLink, Shape::loopingLink, Shape::linkToFolder, Shape::linkToForeignFile,
                              Shape::strayComma, Shape::empty, Shape::folder}) {
        // A failure shows the shape as its position in the enum: 0 is the dangling link, 3 the
        // link to a foreign file, 6 the folder.
        SCOPED_TRACE(int(shape));
        TempDir dir;
        const QString path = dir.file("defaults.json");
        const QString target = dir.file("dotfiles.json");
        const auto linkTo = [&](const QString& to) {
            return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(path).constData()) == 0;
        };
        switch (shape) {
        case Shape::danglingLink: ASSERT_TRUE(linkTo(target)); break;
        case Shape::loopingLink:
            ASSERT_TRUE(linkTo(target));
            // The target links back to the path, so following either one never ends at a file and
            // opening it fails.
            ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()), 0);
            break;
        case Shape::linkToFolder:
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(linkTo(target));
            break;
        case Shape::linkToForeignFile:
            // Only root can give a file to another user.
            if (::geteuid() != 0) continue;
            ASSERT_TRUE(writeFile(target, kept));
            // The content is valid JSON, so ownership alone makes it unusable: the target belongs
            // to another uid while the store runs as root.
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
            ASSERT_TRUE(linkTo(target));
            break;
        // The comma goes in before the last brace, so the text ends in "40},}", which JSON does
        // not allow. One such slip makes the whole document unreadable, unlike a single entry of
        // the wrong form.
        case Shape::strayComma: ASSERT_TRUE(writeFile(path, QByteArray(kept).insert(kept.size() - 1, ","))); break;
        case Shape::empty: ASSERT_TRUE(writeFile(path, {})); break;
        case Shape::folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        }
        const bool link = QFileInfo(path).isSymLink();
        // For a link, what has to survive is where it points; for a file, its bytes. The folder
        // shape does not use this value and is only checked for still being a folder.
        const QByteArray before = link ? QFile::encodeName(QFile::symLinkTarget(path)) : fileBytes(path);
        const QByteArray targetBefore = fileBytes(target);

        std::optional<UnreadableDefaults> told;
        { // read and flushed at quit without a change: nothing is written at the path
            JsonDefaultsStore s(path);
            EXPECT_TRUE(s.keys().isEmpty());
            told = s.unreadable();
        }
        const QStringList aside = recoveryFiles(dir.path());
        ASSERT_EQ(aside.size(), 1);
        const QString moved = dir.file(aside[0]);
        EXPECT_EQ(told, (UnreadableDefaults{path, moved}));
        // Two checks are needed because exists() follows links: a dangling link left at the path
        // would count as absent, and only isSymLink() would notice it.
        EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
        if (link) {
            // The link itself is moved, not the file behind it, so the moved entry must still
            // point to the same place.
            EXPECT_EQ(QFile::encodeName(QFile::symLinkTarget(moved)), before);
            EXPECT_EQ(fileBytes(target), targetBefore) << "the link's target is never written";
        } else if (shape == Shape::folder) {
            EXPECT_TRUE(QFileInfo(moved).isDir());
        } else {
            EXPECT_EQ(fileBytes(moved), before);
        }

        // The next start finds no file: nothing to tell again. A change writes a new file.
        JsonDefaultsStore s(path);
        EXPECT_EQ(s.unreadable(), std::nullopt);
        s.setValue("awayMode", false);
        // An empty string means that saves get through. The path is free after the move, so the
        // store can write here again.
        EXPECT_EQ(s.unsavable(), QString());
        EXPECT_EQ(JsonDefaultsStore(path).keys(), QStringList{"awayMode"});
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(recoveryFiles(dir.path()).size(), 1);
    }
}

// Where the file cannot be moved (a folder the user may not write), it is reported without a copy and
// still never written over.
TEST(JsonDefaultsStore, AFileThatCannotBeMovedIsReportedWithoutACopy) {
    // Root is not held back by mode bits, so the 0500 folder below would not stop the move.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    TempDir dir;
    const QString path = dir.file("cfg/defaults.json");
    ASSERT_TRUE(QDir().mkpath(dir.file("cfg")));
    ASSERT_TRUE(writeFile(path, "{broken"));
    ::chmod(QFile::encodeName(dir.file("cfg")).constData(), 0500);
    {
        JsonDefaultsStore s(path);
        // The empty second field says that no copy was made. The folder allows reading but no
        // renaming or creating of entries, so the broken file has to stay where it is.
        EXPECT_EQ(s.unreadable(), (UnreadableDefaults{path, QString()}));
        s.setValue("awayMode", false);
        EXPECT_EQ(s.unsavable(), path);
    }
    ::chmod(QFile::encodeName(dir.file("cfg")).constData(), 0700);
    // The file's own mode still lets its owner write, so a store that wrote in place would have
    // changed these bytes. The folder gets its write permission back first, which also lets it be
    // deleted.
    EXPECT_EQ(fileBytes(path), QByteArray("{broken"));
}

// A write that fails (a full disk) keeps the settings file as it was, reports the failure and keeps
// the change for the next write.
TEST(JsonDefaultsStore, AFailedWriteKeepsTheFileAndTheChange) {
    TempDir dir;
    const QString path = dir.file("defaults.json");
    JsonDefaultsStore s(path);
    s.setValue("historyDays", std::int64_t(7));
    s.setValue("frost", 55.0);
    const QByteArray saved = fileBytes(path);
    QStringList told;
    s.onUnsavableChanged = [&told](const QString& file) { told << file; };
    {
        // The limit holds until the end of this block. Both the setValue and the flush inside it
        // fail, yet the callback may fire only for the first, since the unsavable path does not
        // change in between.
        FileSizeLimit limit(16); // smaller than any settings file
        s.setValue("hideIcon", true);
        EXPECT_EQ(s.unsavable(), path);
        EXPECT_EQ(fileBytes(path), saved);
        s.flush();
        EXPECT_EQ(told, QStringList{path}) << "told once, not at every failed write";
    }
    // No value is set again here: the flush has to retry the change kept from the failed write.
    // Its success clears the path, which the callback reports as an empty string.
    s.flush();
    EXPECT_EQ(s.unsavable(), QString());
    EXPECT_EQ(told, (QStringList{path, QString()}));
    EXPECT_EQ(JsonDefaultsStore(path).value("hideIcon"), DefaultValue(true));
    EXPECT_EQ(JsonDefaultsStore(path).value("historyDays"), DefaultValue(std::int64_t(7)));
}

TEST(JsonDefaultsStore, HandWrittenEntriesThatDoNotDecodeAreWrittenBackAsTheyWere) {
    TempDir dir;
    const QString path = dir.file("defaults.json");
    ASSERT_TRUE(writeFile(path, R"({"hideIcon": 1, "alertMic": "no", "trackLid": {"type": "bool", "value": 0},
        "future": {"type": "colour", "value": "#fff"}, "frost": {"type": "double", "value": 40},
        "historyDays": {"type": "integer", "value": "7"}, "screenshotFolder": {"type": "string", "value": "~/Shots"}})"));
    // Parses the file directly, past the store, since the store hides the very entries that are
    // checked here.
    const auto stored = [&] { return QJsonDocument::fromJson(fileBytes(path)).object(); };
    {
        JsonDefaultsStore s(path);
        // The other four entries do not decode: a bare number, a bare text, a bool holding 0 and
        // an unknown type. They are missing from the keys but must survive the save that the next
        // change causes.
        EXPECT_EQ(s.keys(), (QStringList{"frost", "historyDays", "screenshotFolder"}));
        s.setValue("frost", 55.0);
    }
    QJsonObject after = stored();
    EXPECT_EQ(after.value("hideIcon"), QJsonValue(1));
    EXPECT_EQ(after.value("alertMic"), QJsonValue("no"));
    EXPECT_EQ(after.value("trackLid").toObject().value("value"), QJsonValue(0));
    EXPECT_EQ(after.value("future").toObject().value("type"), QJsonValue("colour"));
    EXPECT_EQ(after.value("historyDays").toObject().value("value"), QJsonValue("7"));
    EXPECT_EQ(after.value("screenshotFolder").toObject().value("value"), QJsonValue("~/Shots"));
    EXPECT_EQ(after.value("frost").toObject().value("value"), QJsonValue(55));
    EXPECT_TRUE(recoveryFiles(dir.path()).isEmpty());

    // Setting or removing such a key replaces what was written by hand.
    {
        JsonDefaultsStore s(path);
        s.setValue("hideIcon", true);
        s.remove("alertMic");
    }
    after = stored();
    EXPECT_EQ(after.value("hideIcon").toObject().value("value"), QJsonValue(true));
    EXPECT_FALSE(after.contains("alertMic"));
    EXPECT_TRUE(after.contains("future"));
    // Seven entries were written by hand. Replacing "hideIcon" keeps its key and removing
    // "alertMic" takes one away, which leaves six.
    EXPECT_EQ(after.size(), 6);
}

namespace {

// Hidden is included as well, so a leftover temporary whose name starts with a dot would show up.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// A settings file kept with the user's other dotfiles and linked into place (directly, relatively or
// through a second link) is read through, and a save replaces the content of the file it leads to,
// leaving every link as it was.
TEST(JsonDefaultsStore, ALinkToTheUsersFileIsReadThroughAndSavedInItsPlace) {
    const QByteArray chosen = R"({"checkForUpdatesAutomatically": {"type": "bool", "value": false},
        "historyDays": {"type": "integer", "value": "365"}})";
    enum class Chain { absolute, relative, twoLinks };
    for (const Chain chain : {Chain::absolute, Chain::relative, Chain::twoLinks}) {
        SCOPED_TRACE(int(chain));
        TempDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles/kestravine")));
        ASSERT_TRUE(QDir().mkpath(dir.file("config/Kestravine")));
        const QString target = dir.file("dotfiles/kestravine/defaults.json");
        const QString path = dir.file("config/Kestravine/defaults.json");
        ASSERT_TRUE(writeFile(target, chosen));
        const auto link = [](const QString& to, const QString& at) {
            return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
        };
        switch (chain) {
        case Chain::absolute: ASSERT_TRUE(link(target, path)); break;
        // A relative link counts from the folder that holds it: two steps up from
        // config/Kestravine is the temporary folder's root.
        case Chain::relative: ASSERT_TRUE(link("../../dotfiles/kestravine/defaults.json", path)); break;
        case Chain::twoLinks:
            // The middle link lies one folder above the target, so the target's folder should
            // still list a single entry after the save.
            ASSERT_TRUE(link(target, dir.file("dotfiles/current.json")));
            ASSERT_TRUE(link(dir.file("dotfiles/current.json"), path));
            break;
        }
        const QString linkText = QFile::symLinkTarget(path);
        {
            JsonDefaultsStore s(path);
            EXPECT_EQ(s.unreadable(), std::nullopt);
            EXPECT_EQ(s.value("checkForUpdatesAutomatically"), DefaultValue(false));
            EXPECT_EQ(s.value("historyDays"), DefaultValue(std::int64_t(365)));
            EXPECT_EQ(s.unsavable(), QString());
            s.setValue("hideIcon", true);
            EXPECT_EQ(s.unsavable(), QString());
        }
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_EQ(QFile::symLinkTarget(path), linkText);
        EXPECT_TRUE(recoveryFiles(dir.file("config/Kestravine")).isEmpty());
        EXPECT_EQ(entriesOf(dir.file("dotfiles/kestravine")), QStringList{"defaults.json"}) << "no temporary left";
        EXPECT_EQ(modeOf(target), 0600u);
        const QJsonObject saved = QJsonDocument::fromJson(fileBytes(target)).object();
        EXPECT_EQ(saved.value("hideIcon").toObject().value("value"), QJsonValue(true));
        EXPECT_EQ(saved.value("historyDays").toObject().value("value"), QJsonValue("365"));
        JsonDefaultsStore again(path);
        EXPECT_EQ(again.value("hideIcon"), DefaultValue(true));
        EXPECT_EQ(again.value("checkForUpdatesAutomatically"), DefaultValue(false));
    }
}

// A link into a store that cannot be written (a read-only file system; for a user other than root, a
// folder without write access): the settings apply, the store says from the start that changes cannot
// be saved, and neither the link nor the file changes.
TEST(JsonDefaultsStore, ALinkIntoAReadOnlyStoreAppliesForTheSessionAndLeavesTheFileAsItIs) {
    const QByteArray chosen = R"({"checkForUpdatesAutomatically": {"type": "bool", "value": false}})";
    TempDir config;
    const QString path = config.file("defaults.json");
    std::optional<SmallTmpfs> readOnly;
    TempDir plain;
    QString store;
    // Mode bits do not stop root, so only a file system mounted read-only can refuse its writes.
    // Other users get a folder without write permission instead.
    if (::geteuid() == 0) {
        readOnly.emplace();
        if (!readOnly->mounted()) GTEST_SKIP() << "cannot mount a small file system: " << qPrintable(readOnly->error());
        store = readOnly->path();
    } else {
        store = plain.path();
    }
    const QString target = store + QStringLiteral("/defaults.json");
    // Has to be written before the store turns read-only below. On the read-only file system its
    // 0644 mode cannot be narrowed either, and the values must still be read.
    ASSERT_TRUE(writeFile(target, chosen));
    ::chmod(QFile::encodeName(target).constData(), 0644);
    if (readOnly) ASSERT_TRUE(readOnly->makeReadOnly()) << qPrintable(readOnly->error());
    else ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0500), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    {
        JsonDefaultsStore s(path);
        EXPECT_EQ(s.unreadable(), std::nullopt);
        EXPECT_EQ(s.value("checkForUpdatesAutomatically"), DefaultValue(false));
        // Names the file the link leads to, not the link, since that is where a save would have to
        // go.
        EXPECT_EQ(s.unsavable(), target) << "told before any change";
        s.setValue("hideIcon", true);
        EXPECT_EQ(s.value("hideIcon"), DefaultValue(true)) << "the change applies for the session";
        EXPECT_EQ(s.unsavable(), target);
    }
    EXPECT_EQ(fileBytes(target), chosen);
    EXPECT_EQ(QFile::symLinkTarget(path), target);
    EXPECT_TRUE(recoveryFiles(config.path()).isEmpty());
    EXPECT_EQ(entriesOf(store), QStringList{"defaults.json"});
    if (!readOnly) ::chmod(QFile::encodeName(store).constData(), 0700);
}

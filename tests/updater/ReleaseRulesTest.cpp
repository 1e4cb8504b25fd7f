// The manifest checks, the version rules, the installed version and the error texts.
#include "support/TempDir.h"
#include "updater/UpdateManager.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using UM = UpdateManager;

namespace {

// Returns void because a failed ASSERT leaves the enclosing function with a bare return. It leaves
// only this helper, so the calling test carries on with the file missing.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // WriteOnly on its own truncates, so bytes from an earlier call never trail behind shorter new
    // ones.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes may still sit in QFile's buffer here; its destructor flushes and closes at the end
    // of the function, before the caller reads the path.
    f.write(bytes);
}

} // namespace

TEST(ReleaseManifest, AcceptsOnlyAnObjectWithAPlainVersionAndAPositiveIntegerSize) {
    const struct {
        QByteArray json;
        // Empty means the manifest must be refused as a whole; otherwise version and size must
        // both match.
        std::optional<UM::Release> release;
    } cases[] = {
        {R"({"version":"1.2.3","bytes":1000})", UM::Release{"1.2.3", 1000}},
        {R"({"version":"007.1","bytes":1})", UM::Release{"007.1", 1}},                      // kept unchanged
        {R"({"version":"2","bytes":5,"notes":"x","extra":[1]})", UM::Release{"2", 5}},        // extra members ignored
        {R"({"notes":"a\",\"bytes\":1.5","meta":{"bytes":1.5,"v":[{"bytes":2e1}]},"version":"2","bytes":5})",
         UM::Release{"2", 5}},                                                               // only the top-level member counts
        {R"({"version":"1.9223372036854775807","bytes":9223372036854775807})",
         UM::Release{"1.9223372036854775807", 9223372036854775807LL}},                       // both at the 64-bit edge
        {R"({"version":"1.2","bytes":0})", std::nullopt},
        {R"({"version":"1.2","bytes":-5})", std::nullopt},
        {R"({"version":"1.2","bytes":1.5})", std::nullopt},
        {R"({"version":"1.2","bytes":1.0})", std::nullopt},                                   // written as a fraction
        {R"({"version":"1.2","bytes":1e3})", std::nullopt},                                   // written with an exponent
        {R"({"version":"1.2","bytes":9223372036854775808})", std::nullopt},                   // 2^63
        {R"({"version":"1.2","byt\u0065s":1.0})", std::nullopt},                            // the name escaped
        {R"({"version":"1.2","bytes":1.0,"bytes":1})", std::nullopt},                         // written twice
        {R"({"version":"1.2","bytes":1,"bytes":2.0})", std::nullopt},
        {R"({"version":"1.2","bytes":"12"})", std::nullopt},
        {R"({"version":1.2,"bytes":12})", std::nullopt},
        {R"({"version":"1.2"})", std::nullopt},
        {R"({"bytes":12})", std::nullopt},
        {R"({"version":"V1.2","bytes":1})", std::nullopt},
        {R"({"version":" 1.2","bytes":1})", std::nullopt},
        {"{\"version\":\"1.2\\n\",\"bytes\":1}", std::nullopt},                              // a final line break
        {R"({"version":"1.2-beta","bytes":1})", std::nullopt},
        {R"({"version":"1..2","bytes":1})", std::nullopt},
        {R"({"version":"1.2.","bytes":1})", std::nullopt},
        {R"({"version":"","bytes":1})", std::nullopt},
        {R"({"version":"١.٢","bytes":1})", std::nullopt},                                    // digits, but not ASCII
        {R"({"version":"1.12345678901234567890","bytes":1})", std::nullopt},                  // 20 digits
        {R"([{"version":"1.2","bytes":1}])", std::nullopt},
        {R"("1.2")", std::nullopt},
        {"{\"version\":\"1.2\xff\",\"bytes\":1}", std::nullopt},                              // not UTF-8
        {"\xEF\xBB\xBF{\"version\":\"1.2\",\"bytes\":1e3}", std::nullopt},                  // the check also after a byte-order mark
        {"\xEF\xBB\xBF {\"version\":\"1.2\",\"bytes\":1.0}", std::nullopt},
        {"\xEF\xBB\xBF{\"version\":\"1.2\",\"bytes\":12}", UM::Release{"1.2", 12}},          // a mark the parser skips
        {"", std::nullopt},
        {R"({"version":"1.2","bytes":1)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UM::parseRelease(c.json), c.release) << c.json.constData();
}

TEST(VersionRules, NormalisesAndSplits) {
    // Blanks have to go before the "V" is looked for: here the "V" stands third, behind a space
    // and a tab.
    EXPECT_EQ(UM::normalizeVersion(QStringLiteral(" \tV2.0\n")), QStringLiteral("2.0"));
    EXPECT_EQ(UM::normalizeVersion(QStringLiteral("vv1")), QStringLiteral("v1")); // only one v goes
    // The leading "v" must go before the pieces are read: left on, "v1" in "v1.x.5" would be as
    // unreadable as "x", and only 5 would remain.
    const struct {
        const char* text;
        // The numbers in order, then the text after the first "-", which is empty only when there
        // is no "-" at all.
        UM::VersionParts parts;
    } cases[] = {
        {"1.2.3", {{1, 2, 3}, std::nullopt}},
        {"v1.x.5", {{1, 5}, std::nullopt}},                 // an unreadable piece is skipped
        {"1..2.", {{1, 2}, std::nullopt}},                  // empty pieces dropped
        {"+3.-4.5", {{3}, QStringLiteral("4.5")}},          // split at the first "-" only
        {"1.0-", {{1, 0}, QStringLiteral("")}},             // an empty prerelease is still one
        {"1.0-rc-2", {{1, 0}, QStringLiteral("rc-2")}},
        {"1. 2.99999999999999999999", {{1}, std::nullopt}}, // blanks and overflow do not read
        {"", {{}, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(UM::parseVersionParts(QString::fromUtf8(c.text)), c.parts) << c.text;
}

TEST(VersionRules, ComparesNumbersThenReleaseOverPrerelease) {
    const struct {
        const char* candidate;
        const char* reference;
        // False covers equal as well as older, so an update to the same version is never reported
        // as newer.
        bool newer;
    } cases[] = {
        {"1.2.1", "1.2", true},
        {"1.2", "1.2.0", false},
        {"1.10", "1.9", true},
        {" V2.0\n", "1.9.9", true},
        {"1.0", "1.0-beta", true},
        {"1.0-beta", "1.0", false},
        {"1.0-rc2", "1.0-rc1", false},
        {"1.0-", "1.0", false},
        {"2.0-beta", "1.9", true},
        {"1.x.5", "1.4", true},
        {"", "", false},
        {"1.4", "1.5", false},
        {"9223372036854775807", "9223372036854775806", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UM::isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.reference)), c.newer)
            << c.candidate << " vs " << c.reference;
}

// The cases share one path and run in order: after 1.4.2 the same file says 2.0, and the broken
// files after that must give "1", not the last version read.
TEST(InstalledVersion, ReadsTheAppFolderInfoAfreshAndFallsBackToOne) {
    test::TempDir app;
    const QString info = app.file(QStringLiteral("Info.json"));
    const struct {
        const char* what;
        // Empty leaves no file at all. In the last case the padding alone is 65536 bytes and the
        // rest takes the file over 64 KiB; its JSON is valid and names 1.4, so only the size can
        // explain the "1".
        std::optional<QByteArray> contents;
        const char* version;
    } cases[] = {
        {"no file", std::nullopt, "1"},
        {"a version", R"({"CFBundleIdentifier":"x","CFBundleShortVersionString":"1.4.2"})", "1.4.2"},
        {"read again after a change", R"({"CFBundleShortVersionString":"2.0"})", "2.0"},
        {"not a string", R"({"CFBundleShortVersionString":2})", "1"},
        {"no key", R"({"CFBundleIdentifier":"x"})", "1"},
        {"not an object", R"(["1.4"])", "1"},
        {"not JSON", "CFBundleShortVersionString=1.4", "1"},
        {"over 64 KiB", "{\"CFBundleShortVersionString\":\"1.4\",\"pad\":\"" + QByteArray(65536, 'x') + "\"}", "1"},
    };
    for (const auto& c : cases) {
        // Fails harmlessly when there is nothing to remove, as in the first round.
        QFile::remove(info);
        if (c.contents) writeFile(info, *c.contents);
        EXPECT_EQ(UM::installedVersion(app.path()), QString::fromUtf8(c.version)) << c.what;
    }
    // A link or a folder under the name is not read.
    QFile::remove(info);
    // The link's target is a valid file naming 3.0, so following the link would show up as "3.0"
    // instead of "1".
    test::TempDir other;
    writeFile(other.file(QStringLiteral("Info.json")), R"({"CFBundleShortVersionString":"3.0"})");
    // Asserted, because without the link the next check would pass merely for want of a file.
    ASSERT_TRUE(QFile::link(other.file(QStringLiteral("Info.json")), info));
    EXPECT_EQ(UM::installedVersion(app.path()), QStringLiteral("1"));
    // Removes the link, not what it points to; mkdir fails while the name is taken.
    QFile::remove(info);
    ASSERT_EQ(::mkdir(QFile::encodeName(info).constData(), 0700), 0);
    EXPECT_EQ(UM::installedVersion(app.path()), QStringLiteral("1"));
    // The test program's own folder holds no Info.json.
    EXPECT_EQ(UM::installedVersion(), QStringLiteral("1"));
}

// KV_UPDATE_HOST must be a string literal, as it is joined to its neighbours at compile time.
// Whole addresses are compared, so another scheme, a port or a query would fail too.
TEST(UpdateAddresses, AllSitInTheHostsDownloadFolderOverHttps) {
    EXPECT_EQ(UM::downloadURL().toString(), QStringLiteral("https://" KV_UPDATE_HOST "/download/Kestravine.tar.xz"));
    EXPECT_EQ(UM::manifestURL().toString(), QStringLiteral("https://" KV_UPDATE_HOST "/download/release.json"));
    EXPECT_EQ(UM::checksumURL().toString(), QStringLiteral("https://" KV_UPDATE_HOST "/download/SHA256SUMS.txt"));
    EXPECT_EQ(UM::signatureURL().toString(), QStringLiteral("https://" KV_UPDATE_HOST "/download/SHA256SUMS.txt.sig"));
}

// The detail given to processFailed stays out of the sentence shown, while invalidBundle shows its
// text as it is. The three invalidBundle cases therefore differ only by the constant passed in.
TEST(UpdateErrorText, EachFailureHasItsOwnFixedSentence) {
    // Each sentence names what went wrong on this platform, and no two failures share one.
    const std::vector<std::pair<UpdateError, QString>> cases = {
        {UpdateError::processFailed(QStringLiteral("hdiutil exited with code 1.")),
         QStringLiteral("Couldn\u2019t open the update installer. Try again later.")},
        {UpdateError::unavailable(), QStringLiteral("The update couldn\u2019t be downloaded. Try again later.")},
        {UpdateError::checksumFailed(), QStringLiteral("The update couldn\u2019t be verified. Try downloading it again.")},
        {UpdateError::missingApp(), QStringLiteral("The downloaded release archive did not contain Kestravine.app.")},
        {UpdateError::signatureFailed(),
         QStringLiteral("The downloaded release failed the Ed25519 signature check of its checksum list.")},
        {UpdateError::invalidBundle(UM::kIdentifierMismatchText), QStringLiteral("The downloaded release is not Kestravine.")},
        {UpdateError::invalidBundle(UM::kVersionChangedText), QStringLiteral("The available update changed. Check for updates again.")},
        {UpdateError::invalidBundle(UM::kIncompleteText), QStringLiteral("The downloaded release is incomplete.")},
    };
    QStringList seen;
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.errorDescription(), text);
        // Looked up before the text is added, or each sentence would find itself.
        EXPECT_FALSE(seen.contains(text)) << qPrintable(text);
        seen << text;
    }
    // Text other than the three constants also comes through unchanged.
    EXPECT_EQ(UpdateError::invalidBundle(QStringLiteral("Bad bundle.")).errorDescription(), QStringLiteral("Bad bundle."));
}

// Checking a downloaded update: the checksum list, the digest, tool runs, the application's identity and
// version, and the signature over the list.
#include "ReleaseFiles.h"
#include "support/TempDir.h"
#include "updater/BundleInfo.h"
#include "updater/UpdateManager.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;
using UM = UpdateManager;

namespace {

const QString kName = QStringLiteral("Kestravine.tar.xz");
// The two hashes differ so that a result tells which line of a list was picked.
const QString kHashA = QString(64, QLatin1Char('a'));
// 16 digits repeated 4 times give the 64 of a SHA-256 digest; the letters among them let the
// uppercase case differ from the original.
const QString kHashB = QStringLiteral("0123456789abcdef").repeated(4);

// Encodes the text as UTF-8 first, so separators such as U+2028 reach the parser as several bytes
// and must be decoded before lines are split.
std::optional<QString> parse(const QString& text) { return UM::parseChecksum(text.toUtf8(), kName); }

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    // A failed assertion here leaves only this helper; the calling test is marked failed but
    // continues.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// The programs an application folder carries, as small scripts.
void writePrograms(const QString& folder) {
    // These names must match BundleInfo::kPrograms, or the folder counts as incomplete and the
    // identity tests fail for the wrong reason.
    for (const QString& name : {QStringLiteral("kestravine"), QStringLiteral("kestravine-log")})
        writeFile(folder + QLatin1Char('/') + name, "#!/bin/sh\nexit 0\n", 0755);
}

} // namespace

TEST(ParseChecksum, FindsTheLineForTheFile) {
    struct Case {
        const char* what;
        QString list;
        std::optional<QString> expected;
    };
    const QString h = kHashB;
    // A match needs 64 hex digits, then white space, then the name. Stars around the name and a
    // folder before it are ignored, but the rest must be equal as a whole: build/Kestravine.tar.xz
    // matches, OldKestravine.tar.xz does not. A malformed line is skipped rather than ending the
    // search, so after a 63-digit line the next one supplies kHashA. A line holding just a hash
    // fits any file and therefore wins over a named line below it.
    const std::vector<Case> cases = {
        {"two spaces", h + "  Kestravine.tar.xz\n", h},
        {"a tab", h + "\tKestravine.tar.xz", h},
        {"binary marker", h + " *Kestravine.tar.xz\n", h},
        {"stars at both ends", h + " **Kestravine.tar.xz*\n", h},
        {"a folder before the name", h + " build/Kestravine.tar.xz\n", h},
        {"another file only", h + " OldKestravine.tar.xz\n", std::nullopt},
        {"a longer name", h + " Kestravine.tar.xz.zip\n", std::nullopt},
        {"case of the name counts", h + " kestravine.tar.xz\n", std::nullopt},
        {"empty list", "", std::nullopt},
        {"blank lines and spaces", "\n\n   \n\t\n" + h + " Kestravine.tar.xz", h},
        {"CR line ends", kHashA + " Other\r" + h + " Kestravine.tar.xz\r", h},
        {"CRLF line ends", kHashA + " Other\r\n" + h + " Kestravine.tar.xz\r\n", h},
        {"U+2028 line break", kHashA + " Other" + QChar(0x2028) + h + " Kestravine.tar.xz", h},
        {"U+0085 line break", kHashA + " Other" + QChar(0x85) + h + " Kestravine.tar.xz", h},
        {"no-break space trimmed", QChar(0xA0) + h + QChar(0x3000) + "Kestravine.tar.xz" + QChar(0x2003), h},
        {"63 digits skip only their line", h.left(63) + " Kestravine.tar.xz\n" + kHashA + " Kestravine.tar.xz", kHashA},
        {"65 digits", h + "0 Kestravine.tar.xz\n", std::nullopt},
        {"a non-hex digit", h.left(63) + "g Kestravine.tar.xz\n", std::nullopt},
        {"uppercase kept as written", h.toUpper() + " Kestravine.tar.xz", h.toUpper()},
        {"a hash alone matches any name", kHashA + "\n" + h + " Kestravine.tar.xz\n", kHashA},
        {"the first match wins", h + " Kestravine.tar.xz\n" + kHashA + " Kestravine.tar.xz\n", h},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.list), c.expected) << c.what;
    // Bytes that are not UTF-8 spoil only their own line.
    EXPECT_EQ(UM::parseChecksum("\xff\xfe junk\n" + h.toLatin1() + " Kestravine.tar.xz", kName), h);
}

TEST(Sha256Hex, HashesAcrossBlockEdgesInLowercase) {
    TempDir dir;
    // The sizes cover no data at all, one byte less than a block, a full block, one byte spilling
    // into a second, and three blocks with a rest of 17 bytes.
    for (const qsizetype size : {qsizetype(0), UM::kHashBlockBytes - 1, UM::kHashBlockBytes, UM::kHashBlockBytes + 1,
                                 3 * UM::kHashBlockBytes + 17}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while
        // byte 256 is 1792 + 1, which is 1 after the cut to a char.
        for (qsizetype i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
        const QString path = dir.file(QStringLiteral("f%1").arg(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out the buffered bytes; the digest is read from the file by its path.
        f.close();
        const auto digest = UM::sha256Hex(path);
        ASSERT_TRUE(std::holds_alternative<QString>(digest)) << size;
        // The reference digest is taken over the whole buffer in one go, and toHex writes
        // lowercase, so uppercase output would fail too.
        EXPECT_EQ(std::get<QString>(digest),
                  QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
            << size;
    }
    // A missing file and a folder are file errors.
    EXPECT_TRUE(std::holds_alternative<UpdateFailure>(UM::sha256Hex(dir.file(QStringLiteral("none")))));
    // A folder has to come back as a failure, not as the digest of empty data. The result nests
    // two variants: first digest or failure, then the kind of failure.
    const auto folder = UM::sha256Hex(dir.path());
    ASSERT_TRUE(std::holds_alternative<UpdateFailure>(folder));
    EXPECT_TRUE(std::holds_alternative<FileSystemError>(std::get<UpdateFailure>(folder)));
}

TEST(RunProcess, SucceedsOnlyOnAnExitWithZero) {
    const QString bash = QStringLiteral("/bin/bash");
    EXPECT_EQ(UM::runProcess(bash, {QStringLiteral("-c"), QStringLiteral("exit 0")}), std::nullopt);
    // The message carries the program's file name without its folder, then the code.
    EXPECT_EQ(UM::runProcess(bash, {QStringLiteral("-c"), QStringLiteral("exit 2")}),
              UM::Failure(UpdateError::processFailed(QStringLiteral("bash exited with code 2."))));
    // Killed instead of exiting: the signal's number.
    EXPECT_EQ(UM::runProcess(bash, {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}),
              UM::Failure(UpdateError::processFailed(QStringLiteral("bash exited with code 9."))));
    // A program that cannot be started at all is reported as a LaunchError, apart from one that
    // ran and failed.
    const auto missing = UM::runProcess(QStringLiteral("/nonexistent/tool"), {});
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(std::holds_alternative<LaunchError>(*missing));
    // A megabyte on each stream goes to the null device: no pipe fills, the run ends.
    EXPECT_EQ(UM::runProcess(bash, {QStringLiteral("-c"), QStringLiteral("head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2")}),
              std::nullopt);
    // Arguments are passed as they are, never through a shell.
    TempDir dir;
    // A shell would split this name at the space and the semicolon, expand the $(...) part and
    // trip over the quotes.
    const QString odd = dir.file(QStringLiteral("a b;$(touch x)'\""));
    // The -- ends touch's options, so what follows is taken as a file name.
    EXPECT_EQ(UM::runProcess(QStringLiteral("/usr/bin/touch"), {QStringLiteral("--"), odd}), std::nullopt);
    EXPECT_TRUE(QFile::exists(odd));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x"))));
}

// The identifier is settled before the version is looked at, so a bundle with both wrong reports
// the identifier. An Info.json that is absent or unreadable as an object counts as an identifier
// mismatch as well.
TEST(VerifyAppBundle, ChecksIdentifierThenVersion) {
    const QString id = QStringLiteral("example.kestravine.Kestravine");
    const QString idText = UM::kIdentifierMismatchText;
    const QString versionText = UM::kVersionChangedText;
    struct Case {
        const char* what;
        QByteArray info; // empty: no Info.json at all
        std::optional<QString> failure;
    };
    // Versions are compared as written, without padding: 2.0 is refused where 2.0.0 was announced.
    const std::vector<Case> cases = {
        {"matching", R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":"2.0.0"})", std::nullopt},
        {"no Info.json", "", idText},
        {"not JSON", "<plist/>", idText},
        {"not an object", R"(["example.kestravine.Kestravine"])", idText},
        {"identifier missing", R"({"CFBundleShortVersionString":"2.0.0"})", idText},
        {"identifier not a string", R"({"CFBundleIdentifier":7,"CFBundleShortVersionString":"2.0.0"})", idText},
        {"identifier in another case", R"({"CFBundleIdentifier":"example.kestravine.kestravine","CFBundleShortVersionString":"2.0.0"})", idText},
        {"both wrong: identifier first", R"({"CFBundleIdentifier":"other","CFBundleShortVersionString":"0.1"})", idText},
        {"version missing", R"({"CFBundleIdentifier":"example.kestravine.Kestravine"})", versionText},
        {"version not a string", R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":2})", versionText},
        {"2.0 is not 2.0.0", R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":"2.0"})", versionText},
        {"the installed version", R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":"1.4"})", versionText},
    };
    for (const Case& c : cases) {
        TempDir app;
        // Every row gets the complete set of programs, so a refusal can only come from Info.json.
        writePrograms(app.path());
        if (!c.info.isEmpty()) {
            QFile f(app.file(QStringLiteral("Info.json")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file is flushed and closed when f goes out of scope at the end of this block,
            // before the bundle is checked.
            f.write(c.info);
        }
        // For the row with version 1.4 the announced version is 1.4 too. The bundle then agrees
        // with the announcement and is refused only because it equals the installed version;
        // expecting 2.0.0 there would merely repeat the mismatch case.
        const QString expected = QString::fromUtf8(c.info).contains(QLatin1String("\"1.4\"")) ? QStringLiteral("1.4")
                                                                                             : QStringLiteral("2.0.0");
        const auto failure = UM::verifyAppBundle(app.path(), id, QStringLiteral("1.4"), expected);
        if (!c.failure) {
            EXPECT_EQ(failure, std::nullopt) << c.what;
        } else {
            EXPECT_EQ(failure, UM::Failure(UpdateError::invalidBundle(*c.failure))) << c.what;
        }
    }
}

TEST(VerifyAppBundle, RefusesAnApplicationFolderThatLacksAProgramItRuns) {
    const QString id = QStringLiteral("example.kestravine.Kestravine");
    // The rows below spoil these two programs by name, so a change to the list has to stop the
    // test here until the rows and writePrograms follow.
    ASSERT_EQ(BundleInfo::kPrograms, QStringList({"kestravine", "kestravine-log"}));
    struct Case {
        const char* what;
        // Damages a folder that is complete up to that point, so each row differs from the
        // accepted one in a single respect.
        std::function<void(const QString& app)> spoil;
    };
    const std::vector<Case> cases = {
        {"the whole application", [](const QString&) {}},
        {"no sensor tool", [](const QString& app) { QFile::remove(app + "/kestravine-log"); }},
        {"no executable", [](const QString& app) { QFile::remove(app + "/kestravine"); }},
        {"a sensor tool that cannot run", [](const QString& app) { ::chmod(QFile::encodeName(app + "/kestravine-log").constData(), 0644); }},
        {"a folder for the tool",
         [](const QString& app) {
             // Folders normally carry execute permission, so looking at the permission bits alone
             // would let this one through.
             QFile::remove(app + "/kestravine-log");
             QDir().mkdir(app + "/kestravine-log");
         }},
        {"a link for the tool",
         [](const QString& app) {
             // The link points to a program that exists and can run, and is still refused: the
             // entry itself must be a regular file.
             QFile::rename(app + "/kestravine-log", app + "/tool");
             QFile::link(QStringLiteral("tool"), app + "/kestravine-log");
         }},
    };
    for (const Case& c : cases) {
        TempDir app;
        writePrograms(app.path());
        // Identifier and version are both right here, which leaves the programs as the only
        // possible reason for a refusal.
        writeFile(app.file(QStringLiteral("Info.json")),
                  R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":"2.0"})", 0644);
        c.spoil(app.path());
        const auto failure = UM::verifyAppBundle(app.path(), id, QStringLiteral("1.4"), QStringLiteral("2.0"));
        // Wrapping the label in a QByteArray compares its text; two char pointers would be
        // compared by address.
        if (QByteArray(c.what) == "the whole application") EXPECT_EQ(failure, std::nullopt);
        else EXPECT_EQ(failure, UM::Failure(UpdateError::invalidBundle(UM::kIncompleteText))) << c.what;
    }
}

TEST(VerifySignature, AcceptsOnlyThePinnedKeysSignatureOfTheseBytes) {
    SigningKey key;
    SigningKey other;
    // The signature covers the checksum list, not the archive; the archive is tied to it through
    // the digest in the list.
    const QByteArray list = kHashB.toLatin1() + "  Kestravine.tar.xz\n";
    const QByteArray sig = key.sign(list);
    EXPECT_TRUE(UM::verifySignature(list, sig, key.publicKey()));
    // A sound signature checked with the wrong key fails, and so does one made by the other key
    // and checked with the right one.
    EXPECT_FALSE(UM::verifySignature(list, sig, other.publicKey()));
    EXPECT_FALSE(UM::verifySignature(list, other.sign(list), key.publicKey()));
    QByteArray flipped = list;
    // Flipping the lowest bit turns the digit 3 into 2. The list still parses as a proper checksum
    // line, so only the signature reveals the change. Writing to the copy detaches it, and list
    // keeps its bytes.
    flipped[3] = char(flipped[3] ^ 1);
    EXPECT_FALSE(UM::verifySignature(flipped, sig, key.publicKey()));
    QByteArray badSig = sig;
    badSig[10] = char(badSig[10] ^ 0x40);
    EXPECT_FALSE(UM::verifySignature(list, badSig, key.publicKey()));
    // Lengths must fit exactly: a signature cut to 63 bytes or with one byte appended is refused,
    // not padded or trimmed.
    EXPECT_FALSE(UM::verifySignature(list, sig.left(63), key.publicKey()));
    EXPECT_FALSE(UM::verifySignature(list, sig + "x", key.publicKey()));
    // An absent key refuses everything instead of switching the check off, and a key of 31 bytes
    // is no better.
    EXPECT_FALSE(UM::verifySignature(list, sig, QByteArray()));
    EXPECT_FALSE(UM::verifySignature(list, sig, key.publicKey().left(31)));
    // The built-in key is a whole key or none at all (then nothing verifies).
    const qsizetype builtIn = UM::builtInPublicKey().size();
    EXPECT_TRUE(builtIn == 0 || builtIn == 32) << builtIn;
}

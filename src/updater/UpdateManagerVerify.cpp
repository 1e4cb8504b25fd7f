// Checking a downloaded update: the checksum list and its signature, the archive's digest, the tools
// the installation runs, the unpacked application's identity and version.
#include "platform/DeathSignal.h"
#include "updater/BundleInfo.h"
#include "updater/ReleaseArchive.h"
#include "updater/UpdateManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <openssl/evp.h>
#include <unistd.h>

#include <memory>

namespace kv {

namespace {

// Tab and the Unicode space separators.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// LF, VT, FF, CR, NEL and the Unicode line and paragraph separators each end a line. A CR LF pair
// therefore gives an empty line in between, which parseChecksum skips.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The result is a view into the caller's text and must not outlive it.
QStringView trimmed(QStringView s) {
    while (!s.isEmpty() && isBlank(s.front())) s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back())) s.chop(1);
    return s;
}

// 64 hex digits hold 32 bytes, the length of a SHA-256 digest and of the Ed25519 key that
// builtInPublicKey checks with this same test. Either letter case passes.
bool isHashField(QStringView s) {
    if (s.size() != 64) return false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
    }
    return true;
}

} // namespace

// Goes line by line and returns the first hash that fits; later lines are not read. The hash keeps
// the letter case of the list, while sha256Hex gives lower case, so equal digests can differ as
// text.
std::optional<QString> UpdateManager::parseChecksum(const QByteArray& list, const QString& filename) {
    const QString text = QString::fromUtf8(list); // invalid sequences become U+FFFD
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end])) ++end;
        const QStringView line = trimmed(QStringView(text).mid(start, end - start));
        // Moved on before any continue, so a skipped line cannot be read again. On the last line
        // end is text.size(), start becomes one more than that and the loop ends.
        start = end + 1;
        if (line.isEmpty()) continue;
        qsizetype split = 0;
        while (split < line.size() && !isBlank(line[split])) ++split;
        const QStringView hash = line.left(split);
        if (!isHashField(hash)) continue;
        if (split == line.size()) return hash.toString(); // a hash alone names every file
        QStringView name = trimmed(line.mid(split));
        while (name.startsWith(QLatin1Char('*'))) name = name.mid(1);
        while (name.endsWith(QLatin1Char('*'))) name.chop(1);
        // The slash is part of the match: for "a.tar.xz", "dist/a.tar.xz" fits but "old-a.tar.xz"
        // does not.
        if (name == filename || name.endsWith(QLatin1Char('/') + filename)) return hash.toString();
    }
    return std::nullopt;
}

std::variant<QString, UpdateFailure> UpdateManager::sha256Hex(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return FileSystemError{file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray block = file.read(kHashBlockBytes);
        // An empty block means either the end of the file or a failed read. Without the error
        // check, the digest of a partly read file would pass for the whole.
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError) return FileSystemError{file.errorString()};
            break;
        }
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Blocks the calling thread until the tool ends, with no time limit of its own. An empty result
// means success.
UpdateManager::Failure UpdateManager::runProcess(const QString& tool, const QStringList& arguments, InstallStop* stop) {
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that a stop ends the tool and whatever it started; and the tool dies with
    // the thread that waits for it, so that a killed application leaves no copy running on.
    const pid_t starter = ::getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed;
    // hence _exit, which also skips the exit handlers copied from the parent. The starter's pid is
    // taken before the fork.
    process.setChildProcessModifier([starter] {
        ::setpgid(0, 0);
        if (!endWithStarter(starter)) ::_exit(127);
    });
    process.start();
    if (!process.waitForStarted(-1)) return LaunchError{process.errorString()};
    // setpgid(0, 0) made the child the leader of its group, so its process id is also the group's
    // id.
    if (stop) stop->setGroup(pid_t(process.processId()));
    process.waitForFinished(-1);
    // The child has been reaped and the system may reuse its number, so a later stop must not find
    // it here.
    if (stop) stop->setGroup(0);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return std::nullopt;
    // A killed tool reports the signal's number.
    return UpdateError::processFailed(QFileInfo(tool).fileName() + QStringLiteral(" exited with code ")
                                      + QString::number(process.exitCode()) + QLatin1Char('.'));
}

// Nothing is mounted: the archive is unpacked into mountPoint as plain files, which is why
// detachDMG deletes the folder tree.
UpdateManager::Failure UpdateManager::attachDMG(const QString& archive, const QString& mountPoint, const InstallStop* stop) {
    if (const auto why = ReleaseArchive::unpack(archive, mountPoint, kAppName, {}, stop ? stop->flag() : nullptr))
        return UpdateError::processFailed(QStringLiteral("unpack: ") + *why);
    return std::nullopt;
}

void UpdateManager::detachDMG(const QString& mountPoint) { QDir(mountPoint).removeRecursively(); }

UpdateManager::Failure UpdateManager::verifyAppBundle(const QString& app, const QString& expectedIdentifier,
                                                      const QString& currentVersion, const QString& expectedVersion) {
    const auto info = BundleInfo::read(app);
    const QJsonValue identifier = info ? info->value(BundleInfo::kIdentifierKey) : QJsonValue();
    // An unreadable bundle leaves identifier undefined and ends here too, which is what makes the
    // use of info below valid.
    if (!identifier.isString() || identifier.toString() != expectedIdentifier)
        return UpdateError::invalidBundle(kIdentifierMismatchText);
    const QJsonValue versionValue = info->value(BundleInfo::kVersionKey);
    const QString version = versionValue.isString() ? versionValue.toString() : QString();
    // Both tests are needed. With 1.4 installed and "1.5.0" expected, a bundle saying "1.5" is
    // newer but fails the exact text comparison.
    if (version.isEmpty() || !isNewer(version, currentVersion) || version != expectedVersion)
        return UpdateError::invalidBundle(kVersionChangedText);
    // The whole application is replaced: a folder without a program it runs is not a sound release.
    if (BundleInfo::missingProgram(app)) return UpdateError::invalidBundle(kIncompleteText);
    return std::nullopt;
}

bool UpdateManager::verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    // The empty key that builtInPublicKey returns for malformed hex is refused here.
    if (publicKey.size() != 32 || signature.size() != kSignatureBytes) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL also takes the
    // message in one call instead of in pieces.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a match. Errors can be negative, which would count as true without the
    // comparison.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
           == 1;
}

QByteArray UpdateManager::builtInPublicKey() {
    const QByteArray hex = QByteArrayLiteral(KV_UPDATE_PUBLIC_KEY);
    // Checked before decoding because fromHex skips characters that are not hex digits instead of
    // failing.
    if (hex.size() != 64 || !isHashField(QString::fromLatin1(hex).left(64))) return {};
    return QByteArray::fromHex(hex);
}

} // namespace kv

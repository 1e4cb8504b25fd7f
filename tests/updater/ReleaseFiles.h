#pragma once
// What an update host serves, made in the test: tar.xz archives written by libarchive, Ed25519 keys and
// signatures from libcrypto, and a fake application folder whose executable is a shell script.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace kv::test {

struct TarEntry {
    enum class Type { file, folder, link, hardLink, fifo };
    std::string path;
    Type type = Type::file;
    QByteArray data;    // a file's contents
    std::string target; // a link's target
    int mode = 0644;
    // Announced size, when it should differ from the data (a file bigger than its bytes is not written).
    qint64 size = -1;

    static TarEntry file(std::string p, QByteArray d, int mode = 0644) { return {std::move(p), Type::file, std::move(d), {}, mode}; }
    static TarEntry folder(std::string p) { return {std::move(p), Type::folder, {}, {}, 0755}; }
    static TarEntry link(std::string p, std::string t) { return {std::move(p), Type::link, {}, std::move(t), 0777}; }
    static TarEntry hardLink(std::string p, std::string t) { return {std::move(p), Type::hardLink, {}, std::move(t), 0644}; }
    static TarEntry fifo(std::string p) { return {std::move(p), Type::fifo, {}, {}, 0644}; }
};

// Writes `entries` as a tar (pax) archive compressed with xz (or not at all) to `path`.
inline bool writeTar(const QString& path, const std::vector<TarEntry>& entries, bool xz = true) {
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    if (xz) archive_write_add_filter_xz(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const TarEntry& e : entries) {
        if (!ok) break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_perm(entry, e.mode);
        switch (e.type) {
        case TarEntry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.size >= 0 ? e.size : e.data.size());
            break;
        case TarEntry::Type::folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case TarEntry::Type::link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.target.c_str());
            break;
        case TarEntry::Type::hardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.target.c_str());
            break;
        case TarEntry::Type::fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && e.type == TarEntry::Type::file && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), size_t(e.data.size())) == la_ssize_t(e.data.size());
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The names in `folder`, hidden ones too, sorted.
inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The id of a process that has exited and been reaped.
inline qint64 goneProcess() {
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An Ed25519 key pair made for one test.
class SigningKey {
public:
    SigningKey() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key_);
        EVP_PKEY_CTX_free(ctx);
    }
    ~SigningKey() { EVP_PKEY_free(key_); }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    QByteArray publicKey() const {
        QByteArray raw(32, '\0');
        size_t len = 32;
        EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &len);
        return raw;
    }
    QByteArray sign(const QByteArray& message) const {
        QByteArray sig(64, '\0');
        size_t len = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY* key_ = nullptr;
};

// The entries of an application folder "Kestravine.app" whose executable appends `marker` to the file
// `log` (and writes the version a swap that put it back names into `log`.`marker`.rolled-back), then, when it is to exit with 0, tells an update's swap that it runs (the mark file the swap
// names), then runs on for `runSeconds` (writing its pid to `log`.`marker`.pid first) and exits with
// `exitCode`; with the given identifier and version, and a sensor tool beside it.
inline std::vector<TarEntry> appEntries(const QString& identifier, const QString& version, const QString& log,
                                        const QString& marker, int exitCode = 0, const std::string& top = "Kestravine.app",
                                        int runSeconds = 0) {
    const QByteArray info = QStringLiteral(R"({"CFBundleIdentifier":"%1","CFBundleShortVersionString":"%2"})")
                                .arg(identifier, version).toUtf8();
    // What the swap told an application it put back (the version that could not start), before the log
    // line that tests wait for.
    QByteArray exe = "#!/bin/bash\n[ -z \"${KV_UPDATE_ROLLED_BACK:-}\" ] || printf '%s\\n' \"$KV_UPDATE_ROLLED_BACK\" > '"
                     + log.toUtf8() + "." + marker.toUtf8() + ".rolled-back'\n";
    exe += "printf '%s\\n' '" + marker.toUtf8() + "' >> '" + log.toUtf8() + "'\n";
    if (exitCode == 0) exe += "[ -z \"${KV_UPDATE_STARTED_MARK:-}\" ] || : > \"$KV_UPDATE_STARTED_MARK\"\n";
    if (runSeconds > 0)
        exe += "echo $$ > '" + log.toUtf8() + "." + marker.toUtf8() + ".pid'\ntrap 'kill $! 2>/dev/null; exit 143' TERM\nsleep "
               + QByteArray::number(runSeconds) + " & wait $!\n";
    exe += "exit " + QByteArray::number(exitCode) + "\n";
    return {TarEntry::folder(top), TarEntry::file(top + "/Info.json", info), TarEntry::file(top + "/kestravine", exe, 0755),
            TarEntry::file(top + "/kestravine-log", "#!/bin/sh\nexit 0\n", 0755), TarEntry::folder(top + "/lib"),
            TarEntry::file(top + "/lib/data.bin", QByteArray(5000, 'd'))};
}

// Writes the same application as a folder on disk at `folder`.
inline bool writeApp(const QString& folder, const QString& identifier, const QString& version, const QString& log,
                     const QString& marker, int exitCode = 0, int runSeconds = 0) {
    if (!QDir().mkpath(folder)) return false;
    for (const TarEntry& e : appEntries(identifier, version, log, marker, exitCode, "Kestravine.app", runSeconds)) {
        if (e.type != TarEntry::Type::file) continue;
        const QString name = QString::fromStdString(e.path).section(QLatin1Char('/'), 1);
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(e.data) != e.data.size()) return false;
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode_t(e.mode));
    }
    return true;
}

} // namespace kv::test

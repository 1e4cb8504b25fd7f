#include "updater/ReleaseArchive.h"

#include "platform/RealPath.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kv::ReleaseArchive {

namespace {

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

struct ReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

QString errorOf(archive* a, const char* what) {
    const char* text = archive_error_string(a);
    return QString::fromLatin1(what) + QStringLiteral(": ") + (text ? QString::fromLocal8Bit(text) : QStringLiteral("failed"));
}

// The checks that depend on the entries before: links written so far (nothing may be written through
// one) and regular files (the only things a hard link may name).
class EntryRules {
public:
    EntryRules(Limits limits, std::string appFolder) : limits_(limits), appPrefix_(std::move(appFolder) + '/') {}

    // What is wrong with `entry`, whose path has been normalised to `rel`; nothing when it may be written.
    std::optional<QString> refuse(archive_entry* entry, const std::string& rel) {
        if (++entries_ > limits_.maxEntries) return QStringLiteral("too many entries");
        // An entry never replaces an earlier one (a folder may be listed again).
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR && !archive_entry_hardlink(entry);
        const auto [earlier, fresh] = written_.emplace(rel, folder);
        if (!fresh && !(folder && earlier->second)) return QStringLiteral("an entry comes twice");
        for (std::string::size_type slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
            if (links_.count(rel.substr(0, slash))) return QStringLiteral("an entry lies behind a link");
        if (const char* hard = archive_entry_hardlink(entry)) {
            const auto target = normalizedEntryPath(hard);
            if (!target || !files_.count(*target)) return QStringLiteral("a hard link leads outside the unpacked files");
            return std::nullopt;
        }
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            return std::nullopt;
        case AE_IFREG: {
            const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
            if (size < 0) return QStringLiteral("a file of unknown size");
            bytes_ += size;
            if (bytes_ > limits_.maxBytes) return QStringLiteral("too many bytes");
            files_.insert(rel);
            return std::nullopt;
        }
        case AE_IFLNK: {
            // The application folder is all that is installed: a link elsewhere, or one that leads out of
            // it, would point beside the installed application.
            const char* target = archive_entry_symlink(entry);
            if (rel.compare(0, appPrefix_.size(), appPrefix_) != 0) return QStringLiteral("a link outside the application");
            if (!target || !linkStaysInside(rel.substr(appPrefix_.size()), target))
                return QStringLiteral("a link points out of the application");
            links_.insert(rel);
            return std::nullopt;
        }
        default:
            return QStringLiteral("an entry that is not a file, folder or link");
        }
    }

private:
    Limits limits_;
    std::string appPrefix_;
    qint64 entries_ = 0;
    qint64 bytes_ = 0;
    std::set<std::string> links_;
    std::set<std::string> files_;
    std::map<std::string, bool> written_; // path → whether it is a folder
};

} // namespace

std::optional<std::string> normalizedEntryPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::string rel;
    for (const std::string& part : components(path)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        if (!rel.empty()) rel += '/';
        rel += part;
    }
    return rel;
}

bool linkStaysInside(const std::string& entry, const std::string& target) {
    if (target.empty() || target.front() == '/') return false;
    // How deep the link's own folder lies below the root.
    const auto entryParts = components(entry);
    const std::size_t depth = entryParts.empty() ? 0 : entryParts.size() - 1;
    std::size_t up = 0;
    bool named = false;
    for (const std::string& part : components(target)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Climbing after a name could climb out of whatever that name turns out to be.
            if (named || ++up > depth) return false;
        } else {
            named = true;
        }
    }
    return true;
}

std::optional<QString> unpack(const QString& archivePath, const QString& folder, const QString& appFolder, Limits limits,
                              const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop && stop->load(); };
    // Entries are written below the folder's resolved path, so no link on the way there counts as one
    // inside the archive.
    const auto root = realPath(folder);
    if (!root) return QStringLiteral("the unpack folder is missing");
    const std::string rootBytes = QFile::encodeName(*root).toStdString();

    std::unique_ptr<archive, ReadDeleter> in(archive_read_new());
    std::unique_ptr<archive, WriteDeleter> out(archive_write_disk_new());
    if (!in || !out) return QStringLiteral("out of memory");
    archive_read_support_filter_xz(in.get());
    archive_read_support_format_tar(in.get());
    // No owner, no permissions beyond the umask, no times, no attributes: only the tree itself.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                  | ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 65536) != ARCHIVE_OK)
        return errorOf(in.get(), "open");

    EntryRules rules(limits, QFile::encodeName(appFolder).toStdString());
    bool first = true;
    for (;;) {
        if (stopped()) return QStringLiteral("stopped");
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return errorOf(in.get(), "read");
        if (first) {
            // A plain tar or another compression is not a release archive.
            if (archive_filter_count(in.get()) < 2 || archive_filter_code(in.get(), 0) != ARCHIVE_FILTER_XZ)
                return QStringLiteral("not an xz-compressed tar");
            first = false;
        }
        const char* raw = archive_entry_pathname(entry);
        const auto rel = normalizedEntryPath(raw ? raw : "");
        if (!rel) return QStringLiteral("an entry path is absolute or climbs out");
        if (rel->empty()) {
            if (archive_entry_filetype(entry) == AE_IFDIR && !archive_entry_hardlink(entry)) continue; // "./"
            return QStringLiteral("an entry names the root");
        }
        if (auto why = rules.refuse(entry, *rel)) return why;

        archive_entry_set_pathname(entry, (rootBytes + '/' + *rel).c_str());
        const char* hard = archive_entry_hardlink(entry);
        if (hard) archive_entry_set_hardlink(entry, (rootBytes + '/' + *normalizedEntryPath(hard)).c_str());
        const mode_t type = archive_entry_filetype(entry);
        const mode_t perm = archive_entry_perm(entry) & 0777;
        if (type == AE_IFDIR) archive_entry_set_perm(entry, perm | 0700);
        else if (type == AE_IFREG) archive_entry_set_perm(entry, perm | 0600);
        else archive_entry_set_perm(entry, perm);
        archive_entry_set_uid(entry, 0);
        archive_entry_set_gid(entry, 0);

        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return errorOf(out.get(), "write");
        if (type == AE_IFREG && !hard && archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                if (stopped()) return QStringLiteral("stopped");
                const int d = archive_read_data_block(in.get(), &block, &size, &offset);
                if (d == ARCHIVE_EOF) break;
                if (d < ARCHIVE_WARN) return errorOf(in.get(), "read");
                if (archive_write_data_block(out.get(), block, size, offset) < ARCHIVE_OK)
                    return errorOf(out.get(), "write");
            }
        }
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return errorOf(out.get(), "write");
    }
    if (first) return QStringLiteral("an empty archive");
    if (archive_write_close(out.get()) != ARCHIVE_OK) return errorOf(out.get(), "write");
    return std::nullopt;
}

} // namespace kv::ReleaseArchive

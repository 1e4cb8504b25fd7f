#include "platform/linux/JsonDefaultsStore.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

QJsonObject encode(const DefaultValue& v) {
    QJsonObject o;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) {
                o["type"] = "bool";
                o["value"] = x;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                o["type"] = "integer";
                o["value"] = QString::number(x); // as text: JSON numbers are doubles
            } else if constexpr (std::is_same_v<T, double>) {
                o["type"] = "double";
                if (std::isfinite(x)) o["value"] = x;
                else o["value"] = QString::number(x);
            } else if constexpr (std::is_same_v<T, QString>) {
                o["type"] = "string";
                o["value"] = x;
            } else if constexpr (std::is_same_v<T, Date>) {
                o["type"] = "date";
                o["value"] = QString::number(static_cast<qint64>(x.time_since_epoch().count()));
            }
        },
        v);
    return o;
}

DefaultValue decode(const QJsonValue& j) {
    const QJsonObject o = j.toObject();
    const QString type = o.value("type").toString();
    const QJsonValue v = o.value("value");
    bool ok = false;
    if (type == "bool" && v.isBool()) return v.toBool();
    if (type == "integer" && v.isString()) {
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok) return std::int64_t(n);
    }
    if (type == "double") {
        if (v.isDouble()) return v.toDouble();
        if (v.isString()) {
            const double d = v.toString().toDouble(&ok);
            if (ok) return d;
        }
    }
    if (type == "string" && v.isString()) return v.toString();
    if (type == "date" && v.isString()) {
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok) return Date(Micros(n));
    }
    return std::monostate{};
}

} // namespace

JsonDefaultsStore::JsonDefaultsStore(QString path, Scheduler* scheduler)
    : path_(std::move(path)), scheduler_(scheduler), pending_(scheduler) {
    load();
}

JsonDefaultsStore::~JsonDefaultsStore() { flush(); }

void JsonDefaultsStore::load() {
    // A link is read through to the file it leads to, which must be a regular file of the user.
    const std::optional<QString> file = throughLinks(path_);
    const OwnedRead read = file ? readOwnedFile(*file) : OwnedRead{std::nullopt, ReadRefusal::notRegular};
    QJsonParseError error{};
    const QJsonDocument doc = read.bytes ? QJsonDocument::fromJson(*read.bytes, &error) : QJsonDocument();
    recoveryCopy_ = hasRecoveryCopy(path_);
    if (!read.bytes || error.error != QJsonParseError::NoError || !doc.isObject()) {
        if (read.refusal == ReadRefusal::missing) return;
        // Anything standing there but unusable (damaged, empty, a folder, a file of another user, a
        // link leading to none of the user's files) may hold all the settings the user has: it is
        // kept aside, never written over.
        const std::optional<QString> copy = moveToRecovery(path_);
        keepAside_ = !copy;
        unreadable_ = UnreadableDefaults{path_, copy.value_or(QString())};
        recoveryCopy_ = recoveryCopy_ || copy;
        return;
    }
    // A folder that cannot be written (a read-only store of dotfiles) is told at once, not at the
    // first change.
    if (file && !folderWritable(*file)) unsavable_ = *file;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const DefaultValue v = decode(it.value());
        if (!std::holds_alternative<std::monostate>(v)) values_.setValue(it.key(), v);
        else undecoded_.insert(it.key(), it.value());
    }
}

DefaultValue JsonDefaultsStore::value(const QString& key) const { return values_.value(key); }

QStringList JsonDefaultsStore::keys() const { return values_.keys(); }

void JsonDefaultsStore::setValue(const QString& key, const DefaultValue& v) {
    values_.setValue(key, v);
    undecoded_.remove(key);
    dirty_ = true;
    if (!scheduler_) {
        write();
        return;
    }
    if (!pending_.isActive()) pending_.after(kWriteDelay, [this] { write(); });
}

void JsonDefaultsStore::flush() {
    pending_.cancel();
    if (dirty_) write();
}

bool JsonDefaultsStore::write() {
    // A file that was there but could not be used is moved aside before the first write replaces it:
    // the settings it holds may be all the user has.
    if (keepAside_) {
        struct stat st {};
        const bool gone = ::lstat(QFile::encodeName(path_).constData(), &st) != 0 && errno == ENOENT;
        if (!gone && !moveAside(path_)) {
            setUnsavable(path_);
            return false;
        }
        keepAside_ = false;
    }
    // Entries this store cannot read (written by hand, or by a later version) stay as they are.
    QJsonObject root = undecoded_;
    for (const QString& k : values_.keys()) root.insert(k, encode(values_.value(k)));
    const std::optional<QString> target = saveTarget();
    const bool ok = target && writeOwnerOnlyFile(*target, QJsonDocument(root).toJson(QJsonDocument::Indented));
    dirty_ = !ok;
    setUnsavable(ok ? QString() : target.value_or(path_));
    return ok;
}

std::optional<QString> JsonDefaultsStore::saveTarget() const {
    const std::optional<QString> file = throughLinks(path_);
    if (!file) return std::nullopt;
    if (*file == QFileInfo(path_).absoluteFilePath()) return path_;
    // Written through the link only while it leads to a regular file of the user; a link to anything
    // else is the user's own and is neither written through nor replaced.
    struct stat st {};
    if (::lstat(QFile::encodeName(*file).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    return file;
}

void JsonDefaultsStore::setUnsavable(const QString& file) {
    if (file == unsavable_) return;
    unsavable_ = file;
    if (onUnsavableChanged) onUnsavableChanged(unsavable_);
}

} // namespace kv

#include "platform/linux/JsonDefaultsStore.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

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
    const auto bytes = readOwnedRegularFile(path_);
    if (!bytes) return;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const DefaultValue v = decode(it.value());
        if (!std::holds_alternative<std::monostate>(v)) values_.setValue(it.key(), v);
    }
}

DefaultValue JsonDefaultsStore::value(const QString& key) const { return values_.value(key); }

QStringList JsonDefaultsStore::keys() const { return values_.keys(); }

void JsonDefaultsStore::setValue(const QString& key, const DefaultValue& v) {
    values_.setValue(key, v);
    dirty_ = true;
    if (!scheduler_) {
        write();
        return;
    }
    if (!pending_.isActive()) pending_.reset(scheduler_->after(kWriteDelay, [this] { write(); }));
}

void JsonDefaultsStore::flush() {
    pending_.cancel();
    if (dirty_) write();
}

bool JsonDefaultsStore::write() {
    QJsonObject root;
    for (const QString& k : values_.keys()) root.insert(k, encode(values_.value(k)));
    lastWriteOk_ = writeOwnerOnlyFile(path_, QJsonDocument(root).toJson(QJsonDocument::Indented));
    dirty_ = !lastWriteOk_;
    return lastWriteOk_;
}

} // namespace kv

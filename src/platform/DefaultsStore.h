#pragma once
// Typed user defaults: the store behind the settings and the updater's last-check time.
#include "platform/Date.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace kv {

// One stored value. `std::monostate` means absent.
using DefaultValue = std::variant<std::monostate, bool, std::int64_t, double, QString, Date>;

// A file of defaults that was there at start but could not be read (damaged, empty, a link, not the
// user's): every value reads as unset.
struct UnreadableDefaults {
    QString path;
    // Where the file was moved to keep it; empty when it could not be moved.
    QString copy;
    bool operator==(const UnreadableDefaults&) const = default;
};

class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // The value under `key`, or monostate when there is none.
    virtual DefaultValue value(const QString& key) const = 0;
    // Stores `v` under `key`; monostate removes the key.
    virtual void setValue(const QString& key, const DefaultValue& v) = 0;
    void remove(const QString& key) { setValue(key, std::monostate{}); }
    bool contains(const QString& key) const { return !std::holds_alternative<std::monostate>(value(key)); }
    virtual QStringList keys() const = 0;
    // Writes pending changes now (at quit). A store without a file does nothing.
    virtual void flush() {}
    // The file found unreadable at start, if any.
    virtual std::optional<UnreadableDefaults> unreadable() const { return std::nullopt; }
    // Whether the file holds an entry under `key` that does not decode (and so reads as absent).
    virtual bool holdsUndecoded(const QString& key) const {
        (void)key;
        return false;
    }
    // Whether a copy of an unreadable file, moved aside at this or an earlier start, lies beside the
    // file: what the user chose may be in it and nowhere else.
    virtual bool holdsRecoveryCopy() const { return false; }
    // The file the values are saved to when they cannot be saved (the last write failed, or its folder
    // cannot be written); empty while saving works or where there is no file. Changes then last only
    // as long as the process.
    virtual QString unsavable() const { return {}; }
    // Called when `unsavable()` changes, with its new value.
    std::function<void(const QString&)> onUnsavableChanged;
};

// Defaults held in memory only (tests, and a fallback when no file can be used).
class InMemoryDefaultsStore final : public DefaultsStore {
public:
    DefaultValue value(const QString& key) const override;
    void setValue(const QString& key, const DefaultValue& v) override;
    QStringList keys() const override;

private:
    std::map<QString, DefaultValue> values_;
};

} // namespace kv

#pragma once
#include "platform/DefaultsStore.h"
#include "platform/Scheduler.h"

#include <QJsonObject>

namespace kv {

// User defaults kept in a typed JSON file (normally ~/.config/Kestravine/defaults.json).
// Each key maps to {"type": bool|integer|double|string|date, "value": ...}, so every value reads back
// with the type it was written with. Writes are whole-file and atomic, owner-only, and debounced;
// `flush()` writes at once. The file is read only when it is a regular file owned by the current user;
// one that is there but refused or damaged is moved aside at once as "defaults-recovery-<UUID>.json"
// (or, when that fails, before the first write) and reported by `unreadable()`. An entry of a readable
// file that does not decode (a hand-written `"hideIcon": 1`) reads as absent and is written back as it
// was, until it is set.
// A symbolic link at the path (a settings file kept with the user's other dotfiles) is read through
// when it leads to a regular file of the user, and saves replace that file's content atomically
// (a temporary file in its own folder renamed over it), leaving the link in place. A link that
// dangles, loops or leads elsewhere is unreadable like any other unusable file.
class JsonDefaultsStore final : public DefaultsStore {
public:
    // `scheduler` times the debounced write; without one every change is written at once.
    explicit JsonDefaultsStore(QString path, Scheduler* scheduler = nullptr);
    ~JsonDefaultsStore() override;

    DefaultValue value(const QString& key) const override;
    void setValue(const QString& key, const DefaultValue& v) override;
    QStringList keys() const override;
    void flush() override;
    std::optional<UnreadableDefaults> unreadable() const override { return unreadable_; }
    bool holdsUndecoded(const QString& key) const override { return undecoded_.contains(key); }
    bool holdsRecoveryCopy() const override { return recoveryCopy_; }
    // A failed write keeps the file as it was and the changes in memory; the next change or flush
    // tries again.
    QString unsavable() const override { return unsavable_; }

    QString path() const { return path_; }

    static constexpr Micros kWriteDelay = Micros(500'000);

private:
    void load();
    bool write();
    // Where a save goes now: the path, or the file a link standing there leads to; nothing when a link
    // stands there that leads to anything but a regular file of the user (it is left alone).
    std::optional<QString> saveTarget() const;
    void setUnsavable(const QString& file);

    QString path_;
    Scheduler* scheduler_;
    InMemoryDefaultsStore values_;
    QJsonObject undecoded_; // entries of the file that did not decode, kept for writing back
    ScopedTimer pending_; // the debounced write
    bool dirty_ = false;
    bool keepAside_ = false; // what stands at the path was refused on loading and is still there
    std::optional<UnreadableDefaults> unreadable_;
    bool recoveryCopy_ = false;
    QString unsavable_;
};

} // namespace kv

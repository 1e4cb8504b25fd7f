#pragma once
// A settings panel over an activity model of doubles, a real history store in a temporary folder,
// in-memory defaults and virtual time for the kit's animations. The panel is shown off screen.
#include "core/ModelFakes.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "kit/Motion.h"
#include "kit/PanelEnvironment.h"
#include "kit/PanelViewport.h"
#include "platform/DefaultsStore.h"

#include <QTest>
#include "settings/SettingsView.h"

#include <QApplication>
#include <QHash>

#include <memory>
#include <utility>
#include <vector>

namespace kv::test {

// A store whose file could not be read at start and was moved to `copy`.
class UnreadableDefaultsStore final : public DefaultsStore {
public:
    explicit UnreadableDefaultsStore(UnreadableDefaults file) : file_(std::move(file)) {}
    DefaultValue value(const QString& key) const override { return inner_.value(key); }
    void setValue(const QString& key, const DefaultValue& v) override { inner_.setValue(key, v); }
    QStringList keys() const override { return inner_.keys(); }
    std::optional<UnreadableDefaults> unreadable() const override { return file_; }

private:
    UnreadableDefaults file_;
    InMemoryDefaultsStore inner_;
};

// A store whose saves fail while the test says so.
class UnsavableDefaultsStore final : public DefaultsStore {
public:
    DefaultValue value(const QString& key) const override { return inner_.value(key); }
    void setValue(const QString& key, const DefaultValue& v) override { inner_.setValue(key, v); }
    QStringList keys() const override { return inner_.keys(); }
    QString unsavable() const override { return file_; }
    // Saves to `file` fail from now on (none when empty).
    void tell(const QString& file) {
        file_ = file;
        if (onUnsavableChanged) onUnsavableChanged(file_);
    }

private:
    QString file_;
    InMemoryDefaultsStore inner_;
};

class SettingsRig {
public:
    // Values the settings find stored when they are read.
    using Stored = std::vector<std::pair<QString, DefaultValue>>;

    explicit SettingsRig(const Stored& stored = {}) : settings(holding(defaults, stored)) {
        setAnimationPorts(&clock, &sched);
        setReduceMotion(false);
        store = std::make_unique<EventStore>(dir.path(), clock, sched);
        FakeParts fakes(log, defaults, clock, sched);
        doubles = fakes;
        AppModel::Parts parts = std::move(fakes.parts);
        parts.appName = [](const QString& id) { return id; };
        parts.userDirsFile = dir.path() + QStringLiteral("/user-dirs.dirs"); // none: the English folder names
        model = std::make_unique<AppModel>(settings, *store, std::move(parts));
    }
    ~SettingsRig() {
        view.reset();
        model.reset();
        store.reset();
        setReduceMotion(false);
        setAnimationPorts(nullptr, nullptr);
    }

    // Builds the panel (dropping an earlier one) and shows it off screen at its own size; over other
    // settings than the rig's own when given (their store may report a file it could not read).
    SettingsView& makeView(SettingsSection section = SettingsSection::access, AppSettings* other = nullptr) {
        view.reset();
        PanelEnvironment env{*model, *store, other ? *other : settings, model->login(), model->updates(), viewport};
        view = std::make_unique<SettingsView>(env, section);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        settle();
        return *view;
    }

    // Lets layouts and queued work run, and sizes the panel as its host would.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            if (view) view->resize(view->sizeHint());
        }
        QApplication::processEvents();
    }

    // Waits until the saves handed to the writer have been written and reported: a save that comes
    // due before then waits for that report.
    bool settleSaves() {
        return QTest::qWaitFor([this] { return !store->saveInFlight(); }, 10'000);
    }

    // Mutes apps through the store, as an alert card does.
    void mute(std::initializer_list<const char*> ids) {
        for (const char* id : ids) store->mute(QString::fromUtf8(id));
    }

private:
    static DefaultsStore& holding(InMemoryDefaultsStore& store, const Stored& stored) {
        for (const auto& [key, value] : stored) store.setValue(key, value);
        return store;
    }

public:
    ManualClock clock;
    ManualScheduler sched{clock};
    TempDir dir;
    CallLog log;
    InMemoryDefaultsStore defaults;
    AppSettings settings;
    std::unique_ptr<EventStore> store;
    FakeDoubles doubles;
    std::unique_ptr<AppModel> model;
    PanelViewport viewport;
    std::unique_ptr<SettingsView> view;
};

} // namespace kv::test

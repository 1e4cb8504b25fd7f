#pragma once
// An application delegate over doubles: the model's monitors, the status item, the dismiss watch,
// the displays and the login service, with virtual time and a real history store on disk.
#include "ShellFakes.h"
#include "core/ModelFakes.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include "core/EventStore.h"
#include "kit/Theme.h"
#include "shell/AppDelegate.h"
#include "support/PlaceholderRoot.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>

namespace kv::test {

// Counts each flush, for the termination order.
class CountingDefaults final : public DefaultsStore {
public:
    DefaultValue value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const DefaultValue& v) override { values.setValue(key, v); }
    QStringList keys() const override { return values.keys(); }
    void flush() override { ++flushes; }
    InMemoryDefaultsStore values;
    int flushes = 0;
};

class ShellFixture : public ::testing::Test {
public:
    ShellFixture() { Theme::setAppearance(Appearance::light); }
    ~ShellFixture() override {
        delegate.reset();
        Theme::setAppearance(Appearance::light);
        QCoreApplication::processEvents();
    }

    // Builds the delegate; `launch` runs its start-up as the first turn of the loop would.
    void build(bool launch = true) {
        AppDelegate::Parts p;
        auto store = std::make_unique<CountingDefaults>();
        defaults = store.get();
        p.defaults = std::move(store);
        p.dataFolder = dir.path() + QStringLiteral("/data");
        p.modelParts = [this](DefaultsStore& d) {
            ++modelPartsMade;
            FakeParts fakes(log, d, clock, sched);
            doubles = fakes;
            loginService = fakes.loginService;
            AppModel::Parts parts = std::move(fakes.parts);
            parts.appName = [](const QString& id) { return id; };
            return parts;
        };
        p.clock = &clock;
        p.scheduler = &sched;
        p.makeStatusItem = [this] {
            auto made = std::make_unique<FakeStatusItem>();
            made->button = trayPresent;
            item = made.get();
            return made;
        };
        auto w = std::make_unique<FakeDismissWatch>();
        watch = w.get();
        p.dismissWatch = std::move(w);
        p.screens = &screens;
        p.compositor = compositor;
        p.stacking = &stacking;
        p.catchSignals = false;
        p.quit = [this] { ++quits; };
        p.content = content();
        delegate = std::make_unique<AppDelegate>(std::move(p));
        if (launch) delegate->applicationDidFinishLaunching();
    }

    // Content factories that count what they build.
    ShellContent content() {
        ShellContent c;
        auto panel = [this](const char* name) {
            return [this, name](const PanelEnvironment&) {
                ++built[name];
                return new PlaceholderRoot(QString::fromLatin1(name));
            };
        };
        c.mainPanel = panel("main");
        c.settingsPanel = panel("settings");
        c.awayPanel = panel("away");
        c.history = [this](const HistoryEnvironment& env) -> QWidget* {
            ++built["history"];
            if (realHistory) return ShellContent::standard().history(env);
            return new PlaceholderRoot(QStringLiteral("History"));
        };
        c.connections = [this] {
            ++built["connections"];
            return lastConnections = new PlaceholderRoot(QStringLiteral("Network"));
        };
        c.fileHolders = [] { return new PlaceholderRoot(QStringLiteral("Open Files")); };
        return c;
    }

    void report(std::initializer_list<AppModel::Key> keys) {
        doubles.feed->onSnapshot(AppModel::Snapshot::activity(QSet<AppModel::Key>(keys)), clock.now());
    }
    static AppModel::Key key(Sensor sensor, const char* id) { return AppModel::Key{sensor, QString::fromLatin1(id)}; }
    // A 1512 × 982 display with a 24-pixel top bar.
    static FakeScreens oneDisplay() {
        FakeScreens s;
        s.screens = {ScreenInfo{QRectF(0, 0, 1512, 982), QRectF(0, 24, 1512, 958), 0}};
        s.mainScreen = s.screens.front();
        return s;
    }
    // Runs what was queued for a later turn of the loop.
    static void nextTurn() { QCoreApplication::processEvents(); }

    ManualClock clock;
    ManualScheduler sched{clock};
    TempDir dir;
    CallLog log;
    FakeDoubles doubles;
    FakeScreens screens = oneDisplay();
    CountingDefaults* defaults = nullptr;
    FakeStatusItem* item = nullptr;
    FakeDismissWatch* watch = nullptr;
    ScriptedLoginService* loginService = nullptr; // the model's, once it is built
    bool trayPresent = true;
    const Compositor* compositor = nullptr; // the X server's, none offscreen, when empty
    FakeWindowStacking stacking;
    bool realHistory = false; // the History window hosts the real view
    int modelPartsMade = 0;
    int quits = 0;
    std::map<std::string, int> built;
    QWidget* lastConnections = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace kv::test

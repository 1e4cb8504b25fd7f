/*
 * Wires the settings, the model, the status item, the alert queue and the overlays together. The
 * constructor takes over the parts and fills in missing ones, while the store and the model wait
 * until they are first read. applicationDidFinishLaunching() connects the callbacks before it
 * starts the model; from then on model changes refresh the status item and the pill, and alerts
 * pass through the queue to the alert panel. applicationWillTerminate() undoes this in order:
 * observers first, then the model, then the settings file.
 */
#include "shell/AppDelegate.h"

#include "core/EventStore.h"
#include "kit/AppearanceNotifier.h"
#include "kit/FocusKeeper.h"
#include "kit/GlassPanelController.h"
#include "kit/Theme.h"
#include "platform/DataFolders.h"
#include "platform/linux/JsonDefaultsStore.h"
#include "platform/linux/XcbCompositor.h"
#include "platform/linux/XcbWindowStacking.h"
#include "platform/linux/QtScreens.h"
#include "shell/ApplicationDismissWatch.h"
#include "shell/OverlayPanel.h"
#include "shell/TerminationSignals.h"
#include "shell/TrayStatusItem.h"

#include <QCoreApplication>
#include <QWidget>

namespace kv {

AppDelegate::Parts AppDelegate::Parts::system(const QString& logTool) {
    Parts parts;
    parts.defaults = std::make_unique<JsonDefaultsStore>(defaultsFile(), &Scheduler::main());
    parts.dataFolder = kv::dataFolder();
    // Holds its own copy of logTool, since it runs only when the model is first read, long after
    // this call has returned.
    parts.modelParts = [logTool](DefaultsStore& defaults) { return AppModel::Parts::system(defaults, logTool); };
    parts.makeStatusItem = [] { return std::make_unique<TrayStatusItem>(); };
    parts.dismissWatch = std::make_unique<ApplicationDismissWatch>();
    // Parts and the delegate keep only a plain pointer to the screens, so they are static and
    // outlive both.
    static QtScreens screens;
    parts.screens = &screens;
    return parts;
}

// Members are built in the order the header declares them. settings_ reads defaults_ rather than
// parts.defaults, which has been moved from by then.
AppDelegate::AppDelegate(Parts parts, QObject* parent)
    : QObject(parent),
      defaults_(std::move(parts.defaults)),
      settings_(*defaults_),
      dataFolder_(std::move(parts.dataFolder)),
      modelParts_(std::move(parts.modelParts)),
      clock_(*parts.clock),
      scheduler_(*parts.scheduler),
      screens_(parts.screens),
      content_(std::move(parts.content)),
      quit_(parts.quit ? std::move(parts.quit) : std::function<void()>([] { QCoreApplication::quit(); })),
      catchSignals_(parts.catchSignals),
      makeStatusItem_(std::move(parts.makeStatusItem)),
      dismissWatch_(std::move(parts.dismissWatch)),
      appearanceDebounce_(&scheduler_),
      alerts_(scheduler_),
      compositor_(parts.compositor),
      stacking_(parts.stacking) {
    // Parts given from outside stay owned by the caller; the delegate owns only what it creates
    // here, and the plain pointer serves both cases.
    if (!compositor_) {
        ownCompositor_ = std::make_unique<XcbCompositor>();
        compositor_ = ownCompositor_.get();
    }
    if (!stacking_) {
        ownStacking_ = std::make_unique<XcbWindowStacking>(clock_, scheduler_);
        stacking_ = ownStacking_.get();
    }
    stacking_->onCovered = [this] { restackOverlays(); };
    if (!dismissWatch_) dismissWatch_ = std::make_unique<ApplicationDismissWatch>();
    FocusKeeper::install();
}

AppDelegate::~AppDelegate() {
    // The stacking may belong to the caller and outlive the delegate, and this callback holds a
    // bare this.
    stacking_->onCovered = nullptr;
    removeMonitors();
    delete connectionsWindow_.data();
    // The overlays' views read the model and the queue: they go first.
    delete pill_;
    delete alertPanel_;
    // The glass panels, destroyed after this, still report to the delegate as they go.
    pill_ = alertPanel_ = nullptr;
    pillHost_ = nullptr;
    alertHost_ = nullptr;
}

EventStore& AppDelegate::store() {
    if (!store_) store_ = std::make_unique<EventStore>(dataFolder_, clock_, scheduler_);
    return *store_;
}

AppModel& AppDelegate::model() {
    if (!model_) {
        // The store is built before the model, which gets a reference to it. store_ is also
        // declared before model_, so on destruction the model goes first.
        EventStore& history = store();
        model_ = std::make_unique<AppModel>(settings_, history, modelParts_(*defaults_));
    }
    return *model_;
}

void AppDelegate::applicationDidFinishLaunching() {
    launched_ = true;
    // 1. Termination signals end the application through the normal quit path.
    if (catchSignals_)
        signals_ = std::make_unique<TerminationSignals>([self = QPointer(this)](int) {
            // Goes through quit_ like any other quit, whichever signal came in.
            if (self) self->quit_();
        });

    // 2. The status item; 3. its appearance, once it has a button.
    if (makeStatusItem_) statusItem_ = makeStatusItem_();
    if (statusItem_) {
        if (statusItem_->hasButton()) takeUpButton();
        else
            statusItem_->onButtonAppeared = [self = QPointer(this)] {
                if (!self) return;
                self->takeUpButton();
                self->lastStatus_.reset(); // the new button shows nothing yet
                self->refreshStatus();
            };
    }

    // 4. The model's callback slots; reading the model builds the store and the model.
    AppModel& m = model();
    // The callbacks below hold this guarded pointer and test it before each call, so one that runs
    // after the delegate is gone does nothing, even if it goes between two steps.
    const QPointer<AppDelegate> self(this);
    m.openHistory = [self] {
        if (self) self->closePanels();
        if (self) self->showHistory();
    };
    m.openSettings = [self] { if (self) self->toggleSettings(); };
    m.openConnections = [self] {
        if (self) self->closePanels();
        if (self) self->showConnections();
    };
    m.openMain = [self] { if (self) self->showMain(); };
    m.closeAway = [self] { if (self) self->closePanels(); };
    m.onActiveChange = [self] {
        if (self) self->refreshStatus();
        if (self) self->refreshPill();
    };
    m.onAwayReport = [self] { if (self) self->showAway(); };
    // push() ends in alerts_.onChange, set just below, which brings the panel up to date.
    m.onAlert = [self](const SensorAlert& alert) { if (self) self->alerts_.push(alert); };

    // 5. The alert queue.
    alerts_.onChange = [self] { if (self) self->refreshAlerts(); };

    // 6. Three settings, each on a later turn of the loop; subscribing calls nothing.
    cancellables_.append(connect(&settings_, &AppSettings::hideIconChanged, this, [this] { refreshStatus(); },
                                 Qt::QueuedConnection));
    cancellables_.append(connect(&settings_, &AppSettings::floatingPillChanged, this, [this] { refreshPill(); },
                                 Qt::QueuedConnection));
    cancellables_.append(connect(&settings_, &AppSettings::frostChanged, this, [this] {
        // Only panels already built are touched; an absent one is not created for this.
        for (GlassPanelController* panel : {mainPanel_.get(), settingsPanel_.get(), awayPanel_.get()})
            if (panel) panel->setFrost(settings_.frost());
    }, Qt::QueuedConnection));

    // 7. The model runs; 8. the status item shows it.
    m.start();
    refreshStatus();
}

void AppDelegate::takeUpButton() {
    // Runs at most once, as a second pass would connect the appearance signal twice.
    if (buttonTaken_) return;
    buttonTaken_ = true;
    statusItem_->onClick = [self = QPointer(this)](StatusItemHost::Click click) {
        if (self) self->statusClicked(click);
    };
    appearanceObservation_ = connect(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged, this,
                                     [this](Appearance a) { appearanceChanged(a == Appearance::dark); },
                                     Qt::QueuedConnection);
    // A tray of another colour: the coloured states are drawn for its darkness (the host re-tints
    // the idle template itself).
    statusItem_->onAppearanceChanged = [self = QPointer(this)] {
        if (self && self->statusItem_) self->appearanceChanged(self->statusItem_->isDark());
    };
}

void AppDelegate::appearanceChanged(bool dark) {
    if (lastStatus_ && lastStatus_->dark == dark) return; // the icon already fits
    // Waits 80,000 microseconds, that is 80 ms, so the theme's and the tray's reports of one
    // change can lead to a single redraw.
    appearanceDebounce_.reset(scheduler_.after(kAppearanceDebounce, [this] { refreshStatus(); }, this));
}

void AppDelegate::applicationWillTerminate() {
    // The timer and both appearance sources go first, so none of them asks for a refresh while the
    // model shuts down.
    appearanceDebounce_.cancel();
    disconnect(appearanceObservation_);
    appearanceObservation_ = {};
    if (statusItem_) statusItem_->onAppearanceChanged = nullptr;
    // Tests the pointer instead of calling model(), which would build a store and a model only to
    // stop them.
    if (model_) model_->shutdown();
    // Last, so that settings changed during the shutdown are written too.
    defaults_->flush();
}

void AppDelegate::applicationShouldHandleReopen() {
    // A request that comes in before start-up has run waits for it.
    if (!launched_) {
        // Posts itself again until launched_ is set. With this object as context, Qt drops the
        // call if the delegate is destroyed first.
        QMetaObject::invokeMethod(this, [this] { applicationShouldHandleReopen(); }, Qt::QueuedConnection);
        return;
    }
    showMain();
}

} // namespace kv

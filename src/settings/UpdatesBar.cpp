/*
 * Connects the updater and the settings to a row of widgets. The constructor builds the row with
 * its actions hidden; refresh then reads the updater and brings the summary, the action and the
 * dismiss button into line, and the updater's two signals run it again. Clicks only call the
 * updater, and the view changes once its signals come back. The install button alone is created
 * and discarded on the way, by showControl. Both references are kept, so the settings and the
 * updater must outlive the bar.
 */
#include "settings/UpdatesBar.h"

#include "core/AppSettings.h"
#include "core/Fmt.h"
#include "kit/BusyIndicator.h"
#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/DockButtons.h"
#include "kit/GlassToggle.h"
#include "kit/Symbol.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsSurface.h"
#include "settings/SymbolPillButton.h"
#include "settings/UpdateSummary.h"
#include "updater/UpdateManager.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kv {

namespace {

// The symbol on its tinted tile; only a picture, so no accessible name.
class UpdateIconTile : public QWidget {
public:
    explicit UpdateIconTile(QWidget* parent) : QWidget(parent) {
        setFixedSize(UpdatesBar::kTile, UpdatesBar::kTile);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()), UpdatesBar::kTileRadius), withAlpha(Theme::vellin(), 0.12));
        Symbol::paint(p, u"arrow.triangle.2.circlepath", QRectF(rect()), 12, Theme::vellin(), QFont::DemiBold);
    }
};

} // namespace

UpdatesBar::UpdatesBar(AppSettings& settings, UpdateManager& updates, QWidget* parent)
    : QWidget(parent), settings_(settings), updates_(updates) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    row->setSpacing(kSpacing);

    tile_ = new UpdateIconTile(this);
    summary_ = new UpdateSummary(updates.currentVersion(), this);
    row->addWidget(tile_, 0, Qt::AlignVCenter);
    row->addWidget(summary_, 0, Qt::AlignVCenter);
    // Takes up the spare width, which keeps the switch and the actions at the far end of the row.
    row->addSpacerItem(new QSpacerItem(kMinSpacer, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // "Auto" and its switch, 6 apart, sharing one help text.
    auto* autoGroup = new QWidget(this);
    auto* autoRow = new QHBoxLayout(autoGroup);
    autoRow->setContentsMargins(0, 0, 0, 0);
    autoRow->setSpacing(6);
    autoLabel_ = new TextLabel(QStringLiteral("Auto"), Theme::microStrong(), Theme::textSecondary(), autoGroup);
    // The switch holds no setting of its own: it reads and writes through this binding, whose
    // lambdas refer to `settings` directly.
    toggle_ = new VellinToggle(QStringLiteral("Automatically check for updates"),
                               Binding<bool>{[&settings] { return settings.checkForUpdatesAutomatically(); },
                                             [&settings](bool on) { settings.setCheckForUpdatesAutomatically(on); }},
                               Theme::vellin(), autoGroup);
    autoGroup->setToolTip(kAutoHelp);
    autoLabel_->setToolTip(kAutoHelp);
    toggle_->setToolTip(kAutoHelp);
    autoRow->addWidget(autoLabel_, 0, Qt::AlignVCenter);
    autoRow->addWidget(toggle_, 0, Qt::AlignVCenter);
    // The switch and the action keep their size; only the status line gives way (it elides).
    autoGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(autoGroup, 0, Qt::AlignVCenter);

    checkNow_ = new SettingsPillButton(ZfButtonLabel{QStringLiteral("Check Now"), std::nullopt, std::nullopt}, {}, this);
    cancel_ = new SettingsPillButton(ZfButtonLabel{QStringLiteral("Cancel"), std::nullopt, std::nullopt},
                                     {SettingsPillButtonStyle::Tone::danger, false, false}, this);
    spinner_ = new BusyIndicator(24, this);
    dismiss_ = new SymbolPillButton(QStringLiteral("xmark"), 10, QFont::DemiBold,
                                    {SettingsPillButtonStyle::Tone::neutral, true, false}, this);
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    dismiss_->setAccessibleName(QStringLiteral("Dismiss"));
    // All four stay in the layout for good. A box layout gives hidden widgets no room, so showing
    // and hiding them is enough to swap the action.
    for (QWidget* w : std::initializer_list<QWidget*>{checkNow_, cancel_, spinner_, dismiss_}) {
        w->hide();
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
    // The check and the install run as their own tasks: the click only starts them.
    connect(checkNow_, &QAbstractButton::clicked, this, [this] {
        // Queued, so the call runs from the event loop after the click has been handled. The
        // updater is the context object, so a call still pending when it is destroyed is dropped.
        QMetaObject::invokeMethod(&updates_, [u = &updates_] { u->checkForUpdates(true); }, Qt::QueuedConnection);
    });
    // Cancelling and dismissing are called directly, within the click.
    connect(cancel_, &QAbstractButton::clicked, this, [this] { updates_.cancelDownload(); });
    connect(dismiss_, &QAbstractButton::clicked, this, [this] { updates_.dismissRolledBack(); });

    connect(&updates, &UpdateManager::stateChanged, this, [this] { refresh(); });
    connect(&updates, &UpdateManager::rolledBackVersionChanged, this, [this] { refresh(); });
    // A change of the setting made elsewhere does not concern the updater's state, so the switch
    // is re-read without a full refresh.
    connect(&settings, &AppSettings::checkForUpdatesAutomaticallyChanged, this, [this] { toggle_->sync(); });
    // The signals report later changes only; this call shows the state the updater is already in.
    refresh();
}

QWidget* UpdatesBar::controlWidget() const {
    switch (control_) {
    case UpdateControl::checkNow: return checkNow_;
    // Set whenever `control_` is install, because showControl creates the button before it
    // returns; in the other states it is null.
    case UpdateControl::install: return install_;
    case UpdateControl::cancel: return cancel_;
    case UpdateControl::spinner: return spinner_;
    }
    return nullptr;
}

QAbstractButton* UpdatesBar::dismissButton() const { return dismiss_; }

// Reads everything afresh instead of taking it from the signal, so both signals can share it and
// repeated calls do no harm.
void UpdatesBar::refresh() {
    const UpdateManager::State& state = updates_.state();
    const QString installed = updates_.currentVersion();
    // The notice carries the version that failed; the version running now is the one that was
    // kept, so the two together make the RollbackNotice.
    const std::optional<QString> rolledBack = updates_.rollbackNotice();
    summary_->setVersion(installed);
    summary_->setStatus(updateStatusSubtitle(state, Fmt::timeFormatter(),
                                             rolledBack ? std::optional(RollbackNotice{*rolledBack, installed}) : std::nullopt));
    showControl(updateActionControl(state));
    // Independent of the action, so the dismiss button can stand beside Check Now or any other
    // control.
    dismiss_->setVisible(rolledBack.has_value());
}

void UpdatesBar::showControl(UpdateControl control) {
    control_ = control;
    checkNow_->setVisible(control == UpdateControl::checkNow);
    cancel_->setVisible(control == UpdateControl::cancel);
    spinner_->setVisible(control == UpdateControl::spinner);
    // The install button's label names the release, so it is made for the release on offer.
    const QString title = installButtonTitle(updates_.state());
    // Drops a button that is no longer wanted or names another release, as when "Install 2.1"
    // becomes "Install 2.2". This has to come before the creation below, which runs only when
    // `install_` is null.
    if (install_ && (control != UpdateControl::install || install_->label().title != title)) {
        // Hidden at once because deleteLater waits for the event loop, and until then the old
        // button would show beside its successor. The delay also keeps the button alive if this
        // runs inside one of its own signals.
        install_->hide();
        install_->deleteLater();
        install_ = nullptr;
    }
    if (control == UpdateControl::install && !install_) {
        // Needs no call to show it: a layout shows a new child by itself when its parent is
        // visible.
        install_ = new DockPillButton(ZfButtonLabel{title, std::nullopt, QStringLiteral("arrow.down.circle")},
                                      DockPillButtonStyle{false, true}, this);
        install_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(install_, &QAbstractButton::clicked, this, [this] {
            // Queued like the check, so that state changes during the install do not discard this
            // button in the middle of its click.
            QMetaObject::invokeMethod(&updates_, [u = &updates_] { u->installAvailableUpdate(); }, Qt::QueuedConnection);
        });
        // Where the control goes: before the dismiss button, which stays last.
        auto* row = static_cast<QHBoxLayout*>(layout());
        // The position is looked up each time, since a replaced button may still occupy a place in
        // the row until it is deleted.
        row->insertWidget(row->indexOf(dismiss_), install_, 0, Qt::AlignVCenter);
    }
}

void UpdatesBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SettingsCardLook::paint(p, QRectF(rect()));
}

} // namespace kv

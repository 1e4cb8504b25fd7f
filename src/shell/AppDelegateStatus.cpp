// The status item: what it shows, derived from the model and the settings, and its clicks.
#include "shell/AppDelegate.h"

#include "platform/PlatformWords.h"
#include "kit/FocusRing.h"
#include "kit/GlassPanelController.h"
#include "shell/StatusIcon.h"

#include <QStringList>

namespace kv {
namespace {

QString statusText(AppModel::MonitorStatus status) {
    switch (status) {
    case AppModel::MonitorStatus::reporting: return QStringLiteral("No sensor use reported");
    case AppModel::MonitorStatus::waiting: return PlatformWords::waitingStatus();
    case AppModel::MonitorStatus::reconnecting: return QStringLiteral("Reconnecting");
    case AppModel::MonitorStatus::limited: return QStringLiteral("Limited visibility");
    }
    return {};
}

} // namespace

// Reads statusItem_ without a null check, so the caller has to test it first, as refreshStatus
// does.
AppDelegate::StatusSnapshot AppDelegate::snapshot() {
    const std::vector<Sensor> active = model().activeSensors();
    const bool hideIcon = settings_.hideIcon();
    const bool reporting = model().monitorStatus() == AppModel::MonitorStatus::reporting;

    StatusSnapshot s;
    s.active = active;
    // Hidden only when all three hold: with the icon hidden by setting and no sensor active, a
    // change to reconnecting brings the item back.
    s.visible = !(hideIcon && reporting && active.empty());
    s.showMark = !reporting || !hideIcon;
    s.dark = statusItem_->isDark();
    // True for waiting and reconnecting too, not just for the status named limited.
    s.limited = !reporting;
    QString words;
    // Active sensors win over the monitor status here; the status still shows through `limited`.
    if (!active.empty()) {
        QStringList names;
        for (Sensor sensor : active) names.append(fullName(sensor));
        words = names.join(QStringLiteral(", ")) + QStringLiteral(" in use");
    } else {
        words = statusText(model().monitorStatus());
    }
    s.tooltip = QStringLiteral("Kestravine · ") + words;
    return s;
}

void AppDelegate::refreshStatus() {
    if (!statusItem_ || !statusItem_->hasButton()) return;
    const StatusSnapshot next = snapshot();
    // Copied before lastStatus_ is overwritten, since the comparisons below need the previous
    // state. It is empty on the first run, which therefore sets everything.
    const std::optional<StatusSnapshot> old = lastStatus_;
    if (old && *old == next) return;
    lastStatus_ = next;

    if (!old || old->visible != next.visible) statusItem_->setVisible(next.visible);
    // A change of darkness alone leaves the idle template alone: it follows the menu bar by itself.
    const bool darkMatters = next.limited || !next.active.empty();
    if (!old || old->active != next.active || old->showMark != next.showMark || old->limited != next.limited ||
        (old->dark != next.dark && darkMatters)) {
        const StatusImage icon = StatusIcon::image(next.active, next.showMark, next.dark, next.limited);
        statusItem_->setImage(icon);
    }
    if (!old || old->tooltip != next.tooltip) statusItem_->setToolTip(next.tooltip);
}

void AppDelegate::statusClicked(StatusItemHost::Click click) {
    FocusRing::notePointer(); // a click the bus may have carried, no pointer event of ours
    // A right click toggles the settings panel. Any other click closes the main panel if it is
    // shown; with the settings panel open instead, it goes to showMain, which closes that one
    // first.
    if (click == StatusItemHost::Click::right) toggleSettings();
    else if (mainPanel_ && mainPanel_->isShown()) closePanels();
    else showMain();
}

} // namespace kv

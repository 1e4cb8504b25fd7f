// The application delegate's two overlays: the floating pill, shown while the setting is on and a
// live use has pill time left, and the alert panel, shown while the queue holds an alert. Each is
// built on its first showing and then only shown, re-fitted and hidden.
#include "shell/AppDelegate.h"

#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "platform/WindowStacking.h"
#include "shell/AlertPlacement.h"
#include "shell/AlertStackView.h"
#include "shell/FloatingPillView.h"
#include "shell/OverlayPanel.h"

#include <QCursor>

namespace kv {

bool AppDelegate::pillWanted() { return settings_.floatingPill() && !model().visiblePillUses().isEmpty(); }

void AppDelegate::refreshPill() {
    // Nothing tells the view that a pill's time ran out: it reads the list again each time.
    if (pillHost_) pillHost_->reload();
    if (!pillWanted()) {
        if (pill_) pill_->hide();
        return;
    }
    if (!pill_) {
        pillHost_ = new FloatingPillView(model(), clock_, scheduler_);
        pill_ = new OverlayPanel(pillHost_, QSize(300, 38), OverlayPanel::kPillLevel, compositor_);
        pill_->setWindowTitle(QStringLiteral("Kestravine pill"));
    }
    // Shown once its content is laid out for the new state.
    QMetaObject::invokeMethod(this, [this] {
        if (!pillWanted()) return;
        positionPill();
        pill_->orderFront();
        restackOverlays();
        // Rows that moved under a resting pointer learn whether it is on them.
        pillHost_->recheckPointer(QCursor::pos());
    }, Qt::QueuedConnection);
}

void AppDelegate::positionPill() {
    if (!pill_ || !pillHost_) return;
    if (const auto frame = OverlayPanel::pillFrame(pill_->fittingSize(), OverlayPanel::screen(screens_)))
        pill_->fit(*frame);
}

void AppDelegate::refreshAlerts() {
    if (alerts_.items().empty()) {
        if (alertPanel_) alertPanel_->hide();
        return;
    }
    if (!alertPanel_) {
        alertHost_ = new AlertStackView(alerts_, model(), store());
        alertPanel_ = new OverlayPanel(alertHost_, QSize(348, 200), OverlayPanel::kAlertLevel, compositor_);
        alertPanel_->setWindowTitle(QStringLiteral("Kestravine alerts"));
    }
    // Placed before it shows: an X window shown unplaced is placed by the window manager, then jumps.
    QMetaObject::invokeMethod(this, [this] {
        if (alerts_.items().empty()) return;
        positionAlerts();
        alertPanel_->orderFront();
        restackOverlays();
        // Cards that moved under a resting pointer learn whether it is on them.
        alertHost_->recheckPointer(QCursor::pos());
    }, Qt::QueuedConnection);
}

void AppDelegate::positionAlerts() {
    if (!alertPanel_ || !alertHost_) return;
    std::optional<QRect> button, panel;
    if (statusItem_ && statusItem_->hasButton() && statusItem_->isVisible()) button = statusItem_->geometry();
    for (GlassPanelController* c : {mainPanel_.get(), settingsPanel_.get(), awayPanel_.get()})
        if (c && c->isShown() && c->panel()->isVisible()) panel = c->panel()->geometry();
    if (const auto frame = alertStackFrame(alertPanel_->fittingSize(), OverlayPanel::screen(screens_), button, panel))
        alertPanel_->fit(*frame);
}

void AppDelegate::glassPanelMoved() {
    // The cards make way for a panel that opens, moves or grows, and come back up once it closes.
    if (alertPanel_ && alertPanel_->isVisible()) positionAlerts();
    restackOverlays();
}

void AppDelegate::restackOverlays() {
    // The overlays bypass the window manager, which stacks only the windows it manages: the pill goes
    // on top, the cards above it, and both below each open glass panel. This runs again whenever a
    // window the window manager stacks goes above them (one the user raises, a full-screen one).
    std::vector<WindowStacking::Window> kept, over;
    for (OverlayPanel* overlay : {pill_, alertPanel_})
        if (overlay && overlay->isVisible()) {
            stacking_->raise(overlay->winId());
            kept.push_back(overlay->winId());
        }
    for (GlassPanelController* panel : {mainPanel_.get(), settingsPanel_.get(), awayPanel_.get()})
        if (panel && panel->isShown() && panel->panel()->isVisible()) {
            panel->panel()->raise();
            for (WindowStacking::Window overlay : kept) stacking_->stackBelow(overlay, panel->panel()->winId());
            over.push_back(panel->panel()->winId());
        }
    stacking_->keepOnTop(std::move(kept), std::move(over));
}

} // namespace kv

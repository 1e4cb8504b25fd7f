// The glass panels and the two windows: built on first use and kept (the Activity Inspector is
// built again after each close), placed, opened one at a time, and closed by outside clicks and Escape.
#include "shell/AppDelegate.h"

#include "core/EventStore.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "platform/ScreenInfo.h"
#include "shell/HistoryWindow.h"
#include "shell/InspectorWindow.h"
#include "shell/PanelDismissWatch.h"
#include "shell/PanelPlacement.h"
#include "shell/WindowFrameAutosave.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace kv {
namespace {

// Shows a window in front with keyboard focus, out of a minimised state.
void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// Whether the widget with keyboard focus answers Escape itself (a sheet's cancel), as a widget that
// wants a key over the application's shortcuts says by accepting the override event.
bool focusTakesEscape() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    QKeyEvent probe(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    probe.ignore();
    QCoreApplication::sendEvent(focus, &probe);
    return probe.isAccepted();
}

} // namespace

std::optional<QPointF> AppDelegate::overviewTopLeft(QSizeF size) const {
    if (!screens_) return std::nullopt;
    std::optional<QRectF> item;
    if (statusItem_ && statusItem_->hasButton() && statusItem_->isVisible())
        if (auto g = statusItem_->geometry()) item = QRectF(*g);
    return kv::overviewTopLeft(size, screens_->all(), screens_->main(), item);
}

std::unique_ptr<GlassPanelController> AppDelegate::makePanel(const ShellContent::PanelFactory& content) {
    // The content reads the controller's viewport, so it comes into a host the controller already holds.
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto controller = std::make_unique<GlassPanelController>(
        host, GlassPanelPorts{&clock_, &scheduler_, screens_, nullptr}, kPanelCornerRadius, true);
    const PanelEnvironment env{model(), store(), settings_, model().login(), model().updates(), *controller->viewport()};
    layout->addWidget(content(env));
    controller->placement = [self = QPointer(this)](QSizeF size) -> std::optional<QPointF> {
        if (!self) return std::nullopt;
        return self->overviewTopLeft(size);
    };
    controller->setFrost(settings_.frost());
    controller->panel()->installEventFilter(this);
    return controller;
}

GlassPanelController& AppDelegate::ensureMainPanel() {
    if (!mainPanel_) mainPanel_ = makePanel(content_.mainPanel);
    return *mainPanel_;
}

GlassPanelController& AppDelegate::ensureSettingsPanel() {
    if (!settingsPanel_) {
        settingsPanel_ = makePanel(content_.settingsPanel);
        settingsPanel_->panel()->setLevel(kSettingsLevel);
    }
    return *settingsPanel_;
}

void AppDelegate::refreshLoginItem() {
    LoginItem& login = model().login();
    login.setIsEnabled(login.status() == LoginItemStatus::enabled);
}

void AppDelegate::setHighlighted(bool highlighted) {
    if (statusItem_ && statusItem_->hasButton()) statusItem_->setHighlighted(highlighted);
}

void AppDelegate::showMain() {
    if (settingsPanel_) settingsPanel_->close();
    if (awayPanel_) awayPanel_->close();
    refreshLoginItem();
    ensureMainPanel().show();
    setHighlighted(true);
    removeMonitors();
    installMonitors();
}

void AppDelegate::toggleSettings() {
    if (settingsPanel_ && settingsPanel_->isShown()) {
        closePanels();
        return;
    }
    if (mainPanel_) mainPanel_->close();
    if (awayPanel_) awayPanel_->close();
    refreshLoginItem();
    model().refreshInputAccess();
    ensureSettingsPanel().show();
    setHighlighted(true);
    removeMonitors();
    installMonitors();
}

void AppDelegate::showAway() {
    if (mainPanel_) mainPanel_->close();
    if (settingsPanel_) settingsPanel_->close();
    if (!awayPanel_) awayPanel_ = makePanel(content_.awayPanel);
    awayPanel_->show();
    removeMonitors();
    installMonitors();
}

void AppDelegate::closePanels() {
    for (GlassPanelController* panel : {mainPanel_.get(), settingsPanel_.get(), awayPanel_.get()})
        if (panel) panel->close();
    setHighlighted(false);
    removeMonitors();
}

bool AppDelegate::isKeyPanel(const GlassPanelController* controller) const {
    // An open menu has the keys while it shows, although the panel stays the active window.
    if (QApplication::activePopupWidget()) return false;
    return controller && controller->panel() && QApplication::activeWindow() == controller->panel();
}

void AppDelegate::installMonitors() {
    const QPointer<AppDelegate> self(this);
    clickMonitor_ = dismissWatch_->watchOutsideClicks([self] {
        if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->closePanels(); }, Qt::QueuedConnection);
    });
    keyMonitor_ = dismissWatch_->watchKeys([self](int key) {
        if (key != Qt::Key_Escape || !self) return false;
        if (!self->isKeyPanel(self->mainPanel_.get()) && !self->isKeyPanel(self->settingsPanel_.get()) &&
            !self->isKeyPanel(self->awayPanel_.get()))
            return false;
        if (focusTakesEscape()) return false;
        QMetaObject::invokeMethod(self, [self] { if (self) self->closePanels(); }, Qt::QueuedConnection);
        return true;
    });
}

void AppDelegate::removeMonitors() {
    if (clickMonitor_) dismissWatch_->stopOutsideClicks();
    if (keyMonitor_) dismissWatch_->stopKeys();
    clickMonitor_ = false;
    keyMonitor_ = false;
}

void AppDelegate::showHistory() {
    if (!historyWindow_) {
        historyWindow_ = std::make_unique<HistoryWindow>(content_.history(HistoryEnvironment{model(), store(), settings_}));
        new WindowFrameAutosave(*historyWindow_, *defaults_, QStringLiteral("KestravineHistory"), screens_);
    }
    bringToFront(*historyWindow_);
}

void AppDelegate::showConnections() {
    if (!connectionsWindow_) {
        auto* window = new InspectorWindow(content_.connections(), content_.fileHolders());
        new WindowFrameAutosave(*window, *defaults_, QStringLiteral("KestravineNetwork"), screens_);
        window->installEventFilter(this);
        connectionsWindow_ = window;
    }
    bringToFront(*connectionsWindow_);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Close: windowWillClose(watched); break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (qobject_cast<GlassPanel*>(watched)) glassPanelMoved();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::windowWillClose(QObject* window) {
    // Only the Activity Inspector is forgotten; its next opening builds fresh content. Results
    // that arrive for the old one find it gone.
    if (!connectionsWindow_ || window != connectionsWindow_.data()) return;
    connectionsWindow_->deleteLater();
    connectionsWindow_ = nullptr;
}

} // namespace kv

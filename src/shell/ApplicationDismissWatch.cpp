#include "shell/ApplicationDismissWatch.h"

#include "platform/linux/XcbActiveWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace kv {
namespace {

// A window that has the focus and stays: a window being hidden loses it and has it no more.
bool holdsFocus(const QWindow* window) { return window && window->isVisible(); }

} // namespace

ApplicationDismissWatch::ApplicationDismissWatch(Probes probes, QObject* parent) : QObject(parent), probes_(std::move(probes)) {
    if (!probes_.state) probes_.state = [] { return QGuiApplication::applicationState(); };
    if (!probes_.focusWindow) probes_.focusWindow = [] { return QGuiApplication::focusWindow(); };
    if (!probes_.othersActive) {
        auto* active = new XcbActiveWindow(this);
        probes_.othersActive = [active] { return active->othersActive(); };
        connect(active, &XcbActiveWindow::changed, this, &ApplicationDismissWatch::activeWindowChanged);
    }
}

ApplicationDismissWatch::~ApplicationDismissWatch() {
    stopOutsideClicks();
    stopKeys();
}

bool ApplicationDismissWatch::watchOutsideClicks(std::function<void()> onOutside) {
    stopOutsideClicks();
    onOutside_ = std::move(onOutside);
    // A window that keeps the focus while a panel shows hands it straight to the panel, with no
    // inactive moment between; a window being hidden leaves it with the window manager for a while.
    focusSeen_ = holdsFocus(probes_.focusWindow());
    focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (holdsFocus(window)) focusSeen_ = true;
    });
    stateWatch_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive) checkLater();
    });
    return true;
}

void ApplicationDismissWatch::activeWindowChanged() {
    if (onOutside_) checkLater();
}

void ApplicationDismissWatch::checkLater() {
    if (!focusSeen_) return;
    QMetaObject::invokeMethod(this, [this, generation = generation_] {
        if (generation != generation_ || !onOutside_ || probes_.state() == Qt::ApplicationActive) return;
        if (const std::optional<bool> others = probes_.othersActive(); others && !*others) return;
        onOutside_();
    }, Qt::QueuedConnection);
}

void ApplicationDismissWatch::stopOutsideClicks() {
    disconnect(stateWatch_);
    disconnect(focusWatch_);
    onOutside_ = nullptr;
    focusSeen_ = false;
    ++generation_;
}

bool ApplicationDismissWatch::watchKeys(std::function<bool(int)> filter) {
    stopKeys();
    keyFilter_ = std::move(filter);
    qApp->installEventFilter(this);
    return true;
}

void ApplicationDismissWatch::stopKeys() {
    if (qApp) qApp->removeEventFilter(this);
    keyFilter_ = nullptr;
}

bool ApplicationDismissWatch::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the filter once per object on its way up; only the window's own delivery counts.
    if (event->type() == QEvent::KeyPress && keyFilter_ && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (keyFilter_(key->key())) return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv

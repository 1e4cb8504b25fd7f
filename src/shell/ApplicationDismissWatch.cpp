#include "shell/ApplicationDismissWatch.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace kv {

ApplicationDismissWatch::ApplicationDismissWatch(std::function<Qt::ApplicationState()> state, QObject* parent)
    : QObject(parent), state_(std::move(state)) {
    if (!state_) state_ = [] { return QGuiApplication::applicationState(); };
}

ApplicationDismissWatch::~ApplicationDismissWatch() {
    stopOutsideClicks();
    stopKeys();
}

bool ApplicationDismissWatch::watchOutsideClicks(std::function<void()> onOutside) {
    stopOutsideClicks();
    onOutside_ = std::move(onOutside);
    stateWatch_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationInactive) return;
        QMetaObject::invokeMethod(this, [this] {
            if (onOutside_ && state_() != Qt::ApplicationActive) onOutside_();
        }, Qt::QueuedConnection);
    });
    return true;
}

void ApplicationDismissWatch::stopOutsideClicks() {
    disconnect(stateWatch_);
    onOutside_ = nullptr;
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

#include "kit/FocusKeeper.h"

#include "kit/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace kv {
namespace {

constexpr const char* kReturnsFocus = "kvReturnsFocus";

// A stop Tab could reach now.
bool takesTab(const QWidget* w) {
    return !w->isWindow() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled() &&
           w->isVisibleTo(w->window());
}

// Whether `w` can hold the focus now (whatever way it takes it).
bool canHoldFocus(const QWidget* w) { return w && w->isEnabled() && w->window()->isVisible() && w->isVisibleTo(w->window()); }

bool inside(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

bool keyboardMark(const QWidget* w) { return FocusRing::keyboardMark(w).value_or(!FocusRing::pointerLastUsed()); }

class Keeper final : public QObject {
public:
    Keeper() {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            QPointer<QWidget> window = reactivate_;
            reactivate_ = nullptr;
            if (!now && window && window->isVisible())
                if (QWindow* handle = window->windowHandle()) handle->requestActivate();
        });
    }

    void watch(QWidget* surface) {
        if (surface->property(kReturnsFocus).toBool()) return;
        surface->setProperty(kReturnsFocus, true);
        connect(surface, &QObject::destroyed, this, [this, surface] { openers_.remove(surface); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            // The user acts: nothing given back from now on.
            pending_.reset();
            reactivate_ = nullptr;
            break;
        case QEvent::Show:
            if (auto* w = qobject_cast<QWidget*>(watched)) shown(w);
            break;
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(watched); w && !event->spontaneous()) hidden(w);
            break;
        case QEvent::EnabledChange:
            if (auto* w = qobject_cast<QWidget*>(watched)) enabledChanged(w);
            break;
        case QEvent::WindowDeactivate:
            // A dialog told it is no longer active as it is being hidden was active until then.
            if (auto* w = qobject_cast<QWidget*>(watched);
                w && w->property(kReturnsFocus).toBool() && w->testAttribute(Qt::WA_WState_Hidden))
                closingActive_ = w;
            break;
        default: break;
        }
        return false;
    }

private:
    // Where the focus goes back to while no key or click comes: `target` once it can hold it again,
    // or a stop shown in its place (`rect` inside `place`) as it went, once laid out there.
    struct Pending {
        QPointer<QWidget> target;
        bool keyboard = false;
        QPointer<QWidget> place;
        QRect rect;
        QList<QPointer<QWidget>> newcomers;
    };
    struct Opener {
        QPointer<QWidget> control;
        bool keyboard = false;
    };

    void shown(QWidget* w) {
        // Stops shown in this turn of the event loop: one may be taking the place of a control that
        // hides next.
        if (!w->isWindow() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            if (recent_.isEmpty()) QMetaObject::invokeMethod(this, [this] { recent_.clear(); }, Qt::QueuedConnection);
            recent_ << w;
        }
        if (w->property(kReturnsFocus).toBool()) {
            // Seen before the surface's own show takes the focus: the control that opened it has it.
            QWidget* owner = w->isWindow() ? (w->parentWidget() ? w->parentWidget()->window() : nullptr) : w->window();
            QWidget* opener = owner ? owner->focusWidget() : QApplication::focusWidget();
            if (inside(opener, w)) opener = nullptr;
            openers_[w] = Opener{opener, opener && keyboardMark(opener)};
        }
        if (!pending_) return;
        if (w == pending_->target) {
            givePending();
        } else if (pending_->place && w->parentWidget() == pending_->place) {
            pending_->newcomers << w;
            checkPlaceLater();
        }
    }

    void hidden(QWidget* w) {
        if (w->property(kReturnsFocus).toBool()) {
            if (w->isWindow() || w->window()->isVisible()) giveBack(w);
            return;
        }
        if (w->isWindow() || !w->window()->isVisible()) return;
        // Before Qt moves the focus on to the window's next stop.
        QWidget* focus = w->window()->focusWidget();
        if (inside(focus, w)) handOff(focus);
    }

    void enabledChanged(QWidget* w) {
        if (w->isEnabled()) {
            if (pending_ && w == pending_->target) givePending();
            return;
        }
        // Qt has cleared the focus of a window that is not active without a word: the window's last
        // focus tells.
        QWidget* window = w->window();
        if (moving_ || !window->isVisible() || lastFocus_.value(window) != w || window->focusWidget() == w) return;
        handOff(w);
    }

    void focusChanged(QWidget* old, QWidget* now) {
        if (now) remember(now);
        if (moving_ || !old || (old->isEnabled() && old->isVisible())) return;
        // Qt has moved the focus off a control that was disabled (or hidden where nothing came first).
        QWidget* window = old->window();
        if (!window->isVisible() || (now && now->window() != window)) return;
        handOff(old);
    }

    void remember(QWidget* w) {
        for (auto it = lastFocus_.begin(); it != lastFocus_.end();) it = it.value() ? std::next(it) : lastFocus_.erase(it);
        lastFocus_[w->window()] = w;
    }

    void handOff(QWidget* from) {
        const bool keyboard = keyboardMark(from);
        pending_ = Pending{from, keyboard, from->parentWidget(), from->geometry(), {}};
        for (const QPointer<QWidget>& w : std::as_const(recent_))
            if (w && w != from && w->parentWidget() == from->parentWidget()) pending_->newcomers << w;
        if (QWidget* to = FocusKeeper::successor(from)) give(to, keyboard);
        checkPlaceLater();
    }

    void giveBack(QWidget* surface) {
        const Opener opener = openers_.value(surface);
        if (!opener.control) return;
        if (surface->isWindow()) {
            const bool wasActive = QApplication::activeWindow() == surface || closingActive_ == surface;
            closingActive_ = nullptr;
            pending_ = Pending{opener.control, opener.keyboard, {}, {}, {}};
            QWidget* window = opener.control->window();
            if (canHoldFocus(opener.control)) givePending();
            else if (QWidget* to = FocusKeeper::successor(opener.control)) give(to, opener.keyboard);
            // The window the dialog was over takes the keyboard back where the window manager gives it
            // to no window of ours (one may fall back to a window of its own): asked once the server has
            // told that the focus left the dialog for none of ours, when the window manager is done.
            if (wasActive && window->isVisible() && !window->isMinimized()) reactivate_ = window;
            return;
        }
        if (!inside(surface->window()->focusWidget(), surface)) return;
        pending_ = Pending{opener.control, opener.keyboard, {}, {}, {}};
        if (canHoldFocus(opener.control)) givePending();
        else if (QWidget* to = FocusKeeper::successor(opener.control)) give(to, opener.keyboard);
    }

    void givePending() {
        if (!pending_ || !canHoldFocus(pending_->target)) return;
        const Pending p = *pending_;
        pending_.reset();
        give(p.target, p.keyboard);
    }

    void checkPlaceLater() {
        QMetaObject::invokeMethod(this, [this] { checkPlace(); }, Qt::QueuedConnection);
    }

    // A stop laid out where the control that had the focus was takes it.
    void checkPlace() {
        if (!pending_ || !pending_->place || pending_->newcomers.isEmpty()) return;
        if (QLayout* l = pending_->place->layout()) l->activate();
        // Laying out shows and hides widgets, which may have settled or replaced what was pending.
        if (!pending_ || !pending_->place) return;
        const Pending p = *pending_;
        for (const QPointer<QWidget>& c : p.newcomers)
            if (c && c->parentWidget() == p.place && takesTab(c) && c->geometry().intersects(p.rect)) {
                pending_.reset();
                give(c, p.keyboard);
                return;
            }
    }

    void give(QWidget* to, bool keyboard) {
        if (QApplication::focusWidget() != to || to->window()->focusWidget() != to) {
            moving_ = true;
            // Not as Tab would: a field would select its text.
            to->setFocus(Qt::OtherFocusReason);
            moving_ = false;
        }
        remember(to);
        FocusRing::setKeyboardMark(to, keyboard);
        for (QWidget* a = to->parentWidget(); a && !a->isWindow(); a = a->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(a)) scroll->ensureWidgetVisible(to);
    }

    std::optional<Pending> pending_;
    QHash<const QWidget*, Opener> openers_;
    QHash<const QWidget*, QPointer<QWidget>> lastFocus_; // by window
    QList<QPointer<QWidget>> recent_; // stops shown in this turn of the event loop
    QPointer<QWidget> closingActive_;
    QPointer<QWidget> reactivate_; // the window to activate if the focus leaves a closed dialog for none of ours
    bool moving_ = false;
};

Keeper* keeper = nullptr;

} // namespace

void FocusKeeper::install() {
    if (!keeper && qApp) keeper = new Keeper; // lives as long as the process
}

void FocusKeeper::returnFocus(QWidget* surface) {
    install();
    if (keeper && surface) keeper->watch(surface);
}

QWidget* FocusKeeper::successor(const QWidget* from) {
    if (!from) return nullptr;
    for (const QWidget* group = from->parentWidget(); group; group = group->isWindow() ? nullptr : group->parentWidget()) {
        // The stops of the group in the order Tab goes: the first after `from`, else the last before it.
        // Round the window, the chain comes back to the window itself, then on to the stops before.
        QWidget* before = nullptr;
        bool round = false;
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
            if (w == from->window()) round = true;
            else if (takesTab(w) && group->isAncestorOf(w) && w->window() == from->window()) {
                if (!round) return w;
                before = w;
            }
        }
        if (before) return before;
    }
    return nullptr;
}

} // namespace kv

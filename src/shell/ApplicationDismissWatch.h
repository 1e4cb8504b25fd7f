#pragma once
#include "shell/PanelDismissWatch.h"

#include <QObject>

#include <optional>

class QWindow;

namespace kv {

// Panel dismissal through Qt. Another client's clicks cannot be seen without a pointer grab, so an outside click is
// the application losing its active state (checked again a turn later, so that focus moving
// between two of its own windows does not count). Keys come from an application event filter.
//
// A watch counts that loss only once a shown window of the application has held the focus since it
// was installed. A panel replacing another is shown as the one with the focus goes: the X server
// hands the focus to the window manager, which gives it to the new panel when it gets to it, and
// until then Qt reports the application inactive. That report is the hand-over, not an outside click.
// Nor is the window manager taking the focus for itself on the way, after the panel has had it: where
// it names the active window, the loss counts only while that is another client's window.
class ApplicationDismissWatch final : public QObject, public PanelDismissWatch {
    Q_OBJECT
public:
    // What the watch reads; the application's own for each left empty.
    struct Probes {
        std::function<Qt::ApplicationState()> state;        // the application's state, on the later turn
        std::function<QWindow*()> focusWindow;               // the window with the focus, as a watch comes up
        std::function<std::optional<bool>()> othersActive;   // whether the window manager names another
                                                             // client's window active (empty: it names none)
    };
    explicit ApplicationDismissWatch(Probes probes = {}, QObject* parent = nullptr);
    ~ApplicationDismissWatch() override;

    // The window manager has named another window active.
    void activeWindowChanged();

    bool watchOutsideClicks(std::function<void()> onOutside) override;
    void stopOutsideClicks() override;
    bool watchKeys(std::function<bool(int key)> filter) override;
    void stopKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkLater();

    Probes probes_;
    std::function<void()> onOutside_;
    std::function<bool(int)> keyFilter_;
    QMetaObject::Connection stateWatch_, focusWatch_;
    // Whether a shown window of ours has had the focus since the watch was installed.
    bool focusSeen_ = false;
    // Counts installations and removals: a check queued for one of them is dropped by the next.
    quint64 generation_ = 0;
};

} // namespace kv

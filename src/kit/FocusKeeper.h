#pragma once
// Keeps the keyboard focus where the user is when the control holding it goes away. Left to itself,
// Qt moves the focus of a control that hides or is disabled to the next stop of the whole window (or
// to none), often far from where the user was, and rings it as if Tab had moved it. Once installed:
// - a focused control that hides or is disabled hands the focus to the control that takes its place,
//   else to the nearest one of its group: the next stop inside its parent, else the one before it,
//   else the same one floor up;
// - a sheet or dialog set to `returnFocus` gives the focus back, when it closes, to the control that
//   had it when it opened, and a dialog that was the active window activates that control's window;
// - a control that lost the focus that way, or an opener that cannot take it back yet (hidden or
//   disabled for a moment), takes it back once it can, or a control that shows in its place takes
//   it, as long as no key or click came in the meantime;
// - the focus shows its ring after such a move only where the control that had it showed one: a
//   pointer's action never brings up a ring.
#include <QPointer>

class QWidget;

namespace kv {

class FocusKeeper {
public:
    FocusKeeper() = delete;

    // Starts keeping the focus for the whole application (once; later calls do nothing). Needs the
    // application object.
    static void install();

    // Makes `surface` (a sheet inside a window, or a dialog over one) give the focus back to its
    // opener when it closes.
    static void returnFocus(QWidget* surface);

    // The control the focus goes to when `from`, which had it, hides or is disabled (or a widget
    // holding it does): none when no other stop of the window takes it.
    static QWidget* successor(const QWidget* from);
};

} // namespace kv

#pragma once
// What closes the glass panels besides their own buttons: a click outside the application and the
// Escape key. Each watch is installed while a panel is open and removed when the panels close.
#include <functional>

namespace kv {

class PanelDismissWatch {
public:
    virtual ~PanelDismissWatch() = default;

    // Calls `onOutside` (on the main thread, after the event that caused it) when the user turns to
    // another application. False when no such watch can be made.
    virtual bool watchOutsideClicks(std::function<void()> onOutside) = 0;
    virtual void stopOutsideClicks() = 0;
    // Hands each key press of the application to `filter` first; a true answer swallows the press.
    virtual bool watchKeys(std::function<bool(int key)> filter) = 0;
    virtual void stopKeys() = 0;
};

} // namespace kv

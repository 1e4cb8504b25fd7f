#pragma once
// The stacking of windows that bypass the window manager (override-redirect), which it never stacks:
// they are raised and put below other windows by the application itself, and kept above every window
// the window manager stacks (one the user raises or clicks, a full-screen one) for as long as they show.
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class WindowStacking {
public:
    using Window = std::uintptr_t;
    virtual ~WindowStacking() = default;

    // Puts `window` above every other window.
    virtual void raise(Window window) = 0;
    // Puts `window` just below the top-level window holding `other` (its frame, where the window
    // manager frames it).
    virtual void stackBelow(Window window, Window other) = 0;
    // From now on `onCovered` runs (on a later turn of the event loop) whenever a window the window
    // manager stacks goes above a showing one of `kept`, other than the windows holding `over`, which
    // belong above them. Replaces what was kept before.
    virtual void keepOnTop(std::vector<Window> kept, std::vector<Window> over) = 0;

    std::function<void()> onCovered;
};

} // namespace kv

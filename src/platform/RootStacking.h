#pragma once
// The stacking order of the root window's children as a client listening to the root's substructure
// learns it from the X events, with whether each is mapped and whether it bypasses the window manager
// (override-redirect), and the frames the window manager has put client windows into. Bookkeeping
// only: no X connection. It answers whether a window the window manager stacks lies above windows
// that are to stay on top of it.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kv {

class RootStacking {
public:
    using Window = std::uint32_t;
    struct Child {
        Window window = 0;
        bool mapped = false;
        bool overrideRedirect = false;
        bool operator==(const Child&) const = default;
    };

    // Starts afresh: the root and its children, bottom first (as QueryTree lists them).
    void reset(Window root, std::vector<Child> bottomToTop);

    // The events of the root's substructure. A window made on the root, or moved onto it, goes on
    // top, unmapped; `sibling` 0 is the bottom.
    void created(Window w, bool overrideRedirect);
    void destroyed(Window w);
    void mapped(Window w, bool overrideRedirect);
    void unmapped(Window w);
    void configured(Window w, Window sibling, bool overrideRedirect);
    void reparented(Window w, Window parent, bool overrideRedirect);
    void circulated(Window w, bool toTop);
    // `w` is held by `frame`, a child of the root (as found by walking up from `w`).
    void framed(Window w, Window frame);

    // The root's child holding `w`: `w` itself, or the frame it was put in; 0 when neither is known.
    Window topLevel(Window w) const;

    // Whether a mapped window the window manager stacks (not override-redirect), other than the
    // top-levels holding `over`, lies above a mapped one of `kept`.
    bool covered(const std::vector<Window>& kept, const std::vector<Window>& over) const;

    const std::vector<Child>& children() const { return children_; }

private:
    std::vector<Child>::iterator find(Window w);
    std::vector<Child>::const_iterator find(Window w) const;
    // Takes `w` out of the order; the entry it had, or a fresh one.
    Child take(Window w);

    Window root_ = 0;
    std::vector<Child> children_; // bottom first
    std::unordered_map<Window, Window> frames_; // client → the child of the root it was put in
};

} // namespace kv

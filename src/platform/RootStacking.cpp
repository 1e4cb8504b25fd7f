/*
 * Replays X events on a bottom-to-top list of the root's children and a map from client windows to
 * their frames. Moves go through take(), which removes the old entry first, so a window appears
 * once and keeps its flags when reinserted. Events for unknown windows are tolerated, mostly by
 * adding them. reset() must come first, since reparented() compares the new parent with root_.
 */
#include "platform/RootStacking.h"

#include <algorithm>

namespace kv {

void RootStacking::reset(Window root, std::vector<Child> bottomToTop) {
    root_ = root;
    children_ = std::move(bottomToTop);
    frames_.clear();
}

std::vector<RootStacking::Child>::iterator RootStacking::find(Window w) {
    return std::find_if(children_.begin(), children_.end(), [w](const Child& c) { return c.window == w; });
}

std::vector<RootStacking::Child>::const_iterator RootStacking::find(Window w) const {
    return std::find_if(children_.begin(), children_.end(), [w](const Child& c) { return c.window == w; });
}

// An unknown window comes back as a fresh, unmapped entry, so callers can insert the result either
// way.
RootStacking::Child RootStacking::take(Window w) {
    const auto it = find(w);
    if (it == children_.end()) return Child{w};
    const Child c = *it;
    children_.erase(it);
    return c;
}

void RootStacking::created(Window w, bool overrideRedirect) {
    take(w);
    children_.push_back({w, false, overrideRedirect});
}

void RootStacking::destroyed(Window w) {
    take(w);
    frames_.erase(w);
    // The window may itself have been a frame; clients still pointing at it would otherwise
    // resolve to a later window that reuses the id.
    std::erase_if(frames_, [w](const auto& entry) { return entry.second == w; });
}

void RootStacking::mapped(Window w, bool overrideRedirect) {
    const auto it = find(w);
    if (it == children_.end()) {
        children_.push_back({w, true, overrideRedirect});
        return;
    }
    it->mapped = true;
    it->overrideRedirect = overrideRedirect;
}

void RootStacking::unmapped(Window w) {
    if (const auto it = find(w); it != children_.end()) it->mapped = false;
}

void RootStacking::configured(Window w, Window sibling, bool overrideRedirect) {
    Child c = take(w);
    c.overrideRedirect = overrideRedirect;
    if (sibling == 0) {
        children_.insert(children_.begin(), c);
        return;
    }
    // A sibling this record does not know puts the window on top, where it counts most.
    const auto below = find(sibling);
    // The sibling is looked up after take(), because the erase shifts positions. With 1, 2, 3 from
    // the bottom, placing 1 above 3 gives 2, 3, 1.
    children_.insert(below == children_.end() ? children_.end() : below + 1, c);
}

void RootStacking::reparented(Window w, Window parent, bool overrideRedirect) {
    if (parent == root_) {
        frames_.erase(w);
        take(w);
        children_.push_back({w, false, overrideRedirect});
        return;
    }
    // Under another parent the window is no longer a root child, so only its link to that parent
    // is kept.
    take(w);
    framed(w, parent);
}

void RootStacking::circulated(Window w, bool toTop) {
    Child c = take(w);
    children_.insert(toTop ? children_.end() : children_.begin(), c);
}

void RootStacking::framed(Window w, Window frame) { frames_[w] = frame; }

RootStacking::Window RootStacking::topLevel(Window w) const {
    if (find(w) != children_.end()) return w;
    const auto frame = frames_.find(w);
    // A recorded parent counts only while it is itself a child of the root.
    if (frame == frames_.end() || find(frame->second) == children_.end()) return 0;
    return frame->second;
}

// `over` is resolved to top-levels, but `kept` is compared with the root's children directly, so a
// framed client in `kept` matches nothing.
bool RootStacking::covered(const std::vector<Window>& kept, const std::vector<Window>& over) const {
    std::vector<Window> above;
    for (Window w : over)
        if (const Window top = topLevel(w)) above.push_back(top);
    // From the top down to the lowest kept window that shows: a window the window manager stacks on
    // the way covers it.
    bool stacked = false;
    // From the bottom, kept 1, managed 2, kept 3: the walk passes 3, sets stacked at 2 and returns
    // true at 1. With 2 lowest, the result is false.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (!it->mapped) continue;
        if (std::find(kept.begin(), kept.end(), it->window) != kept.end()) {
            if (stacked) return true;
            continue;
        }
        if (!it->overrideRedirect && std::find(above.begin(), above.end(), it->window) == above.end()) stacked = true;
    }
    return false;
}

} // namespace kv

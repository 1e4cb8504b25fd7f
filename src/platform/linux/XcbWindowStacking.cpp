/*
 * Follows the stacking of the root's children on an X connection of its own and, through pacer_,
 * reports when kept windows are covered. start() feeds stacking_ a snapshot of the tree, then
 * drain() applies each later event to it and tells pacer_ once per batch. raise() and stackBelow()
 * send their requests on Qt's connection instead, so they stay in order with what Qt itself asks
 * of the same windows.
 */
#include "platform/linux/XcbWindowStacking.h"

#include "platform/linux/QtXcbConnection.h"

#include <QSocketNotifier>

#include <cstdlib>

namespace kv {

XcbWindowStacking::XcbWindowStacking(Clock& clock, Scheduler& scheduler, const QByteArray& display)
    : pacer_(clock, scheduler, [this] { return stacking_.covered(kept_, over_); },
             [this] {
                 if (onCovered) onCovered();
             }) {
    // Only where Qt itself runs on X11; elsewhere c_ stays null and no events come.
    if (qtXcbConnection()) start(display);
}

XcbWindowStacking::~XcbWindowStacking() {
    delete notifier_;
    if (c_) xcb_disconnect(c_);
}

void XcbWindowStacking::start(const QByteArray& display) {
    int screen = 0;
    c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen && roots.rem; ++i) xcb_screen_next(&roots);
    if (!roots.rem) return;
    root_ = roots.data->root;
    // Chosen before the tree is asked for, so no change can fall between the snapshot and the
    // first event.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    // Once, at start: the children as they stand, each with its map state and whether it bypasses the
    // window manager (asked together, answered in one wait).
    const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(c_, root_);
    // Splits events by age: if the tree is request 2, an event stamped 1 happened before the
    // answer was made and is already in it, while one stamped 2 or more came after and must be
    // applied.
    treeSequence_ = treeAsked.sequence;
    std::vector<RootStacking::Child> children;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, treeAsked, nullptr)) {
        const xcb_window_t* windows = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_window_attributes_cookie_t> asked;
        for (int i = 0; i < count; ++i) asked.push_back(xcb_get_window_attributes(c_, windows[i]));
        // A window destroyed in the meantime gives no reply and is left out.
        for (int i = 0; i < count; ++i)
            if (xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c_, asked[std::size_t(i)], nullptr)) {
                children.push_back({windows[i], a->map_state != XCB_MAP_STATE_UNMAPPED, bool(a->override_redirect)});
                std::free(a);
            }
        std::free(tree);
    }
    stacking_.reset(root_, std::move(children));
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    // Events read off the socket while waiting for the replies sit in xcb's queue, where the
    // notifier cannot see them, so they are taken now.
    drain();
}

void XcbWindowStacking::drain() {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        if (event->full_sequence >= treeSequence_) {
            take(*event);
            any = true;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(c_)) {
        notifier_->setEnabled(false);
        return;
    }
    if (any) pacer_.changed();
}

void XcbWindowStacking::take(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        if (e.parent == root_) stacking_.created(e.window, e.override_redirect);
        break;
    }
    case XCB_DESTROY_NOTIFY: stacking_.destroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window); break;
    case XCB_MAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        stacking_.mapped(e.window, e.override_redirect);
        break;
    }
    case XCB_UNMAP_NOTIFY: stacking_.unmapped(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window); break;
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // above_sibling is the window directly beneath this one, or none when it is at the bottom.
        stacking_.configured(e.window, e.above_sibling, e.override_redirect);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        stacking_.reparented(e.window, e.parent, e.override_redirect);
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
        stacking_.circulated(e.window, e.place == XCB_PLACE_ON_TOP);
        break;
    }
    default: break;
    }
}

void XcbWindowStacking::raise(Window window) {
    xcb_connection_t* c = qtXcbConnection();
    if (!c || window == 0) return;
    const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, xcb_window_t(window), XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

// Finds the root's child that holds a window, from stacking_ if known, else by blocking round
// trips. For a client A in frame B, the first pass moves to B, the second sees the root as parent
// and stops, and framed(A, B) passes the pair to stacking_. The walk needs Qt's connection, which
// stackBelow checks beforehand.
RootStacking::Window XcbWindowStacking::topLevel(Window window) {
    if (const RootStacking::Window known = stacking_.topLevel(RootStacking::Window(window))) return known;
    // Framed before this followed the root, or deeper than the frame's first level: walk up once.
    xcb_connection_t* c = qtXcbConnection();
    auto top = xcb_window_t(window);
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree) return 0;
        const bool atRoot = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot) break;
        top = parent;
    }
    if (top != xcb_window_t(window)) stacking_.framed(RootStacking::Window(window), top);
    return top;
}

void XcbWindowStacking::stackBelow(Window window, Window other) {
    xcb_connection_t* c = qtXcbConnection();
    if (!c || window == 0 || other == 0) return;
    // X accepts as sibling only a window with the same parent, so the other window's frame is
    // named, not the window within it.
    const RootStacking::Window top = topLevel(other);
    if (top == 0) return;
    // Values follow the order of the mask bits, sibling before stack mode.
    const std::uint32_t values[] = {top, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(window), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

// Only stores the lists, replacing the former ones; the test held by pacer_ reads them when it
// next runs.
void XcbWindowStacking::keepOnTop(std::vector<Window> kept, std::vector<Window> over) {
    kept_.assign(kept.begin(), kept.end());
    over_.assign(over.begin(), over.end());
}

} // namespace kv

/*
 * Works out a tray's colours in two steps: the colour property on the manager's window and, only
 * when that gives no foreground, the background seen in the pixels of the tray's window on screen.
 * To find that window it climbs from the manager to the root's child, then searches the tree for
 * the same client's windows. Each request waits for its reply, and a failed one ends as an empty
 * answer or a skipped window or pixel, since windows may vanish between two questions.
 */
#include "platform/linux/XcbTrayReading.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace kv {
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb hands out replies allocated with malloc, so they are released with free, on early returns
// too; a null reply is held as null.
template <class T>
Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

// Asks with only_if_exists set: if no client has ever made the atom, no property or selection of
// that name can be there, and nothing is added to the server.
xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(name.size()), name.constData()), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, const QByteArray& name) {
    const xcb_atom_t property = internAtom(c, name);
    if (property == XCB_ATOM_NONE) return {};
    // Reads at most twelve 32-bit units, the four colours of three channels each; the length in
    // bytes is divided by four below.
    auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    if (!r || r->format != 32 || r->type != XCB_ATOM_CARDINAL) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(r.get()) / 4);
}

// The window holding `window` that is a child of the root: the tray's panel on screen.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window) {
    // The bound ends the climb if the tree keeps changing under it; the answer is then none.
    for (int depth = 0; depth < 32 && window != XCB_WINDOW_NONE; ++depth) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

const xcb_visualtype_t* visualOf(xcb_connection_t* c, xcb_visualid_t id) {
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) return v.data;
    return nullptr;
}

// Scales one channel to 0..255 by the width of its mask. With mask 0x3FF00000 the shift is 20 and
// max 1023, so a raw 512 gives 512 * 255 / 1023 = 127; an 8-bit channel comes out unchanged.
int channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    const std::uint32_t max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / max);
}

struct Viewable {
    xcb_visualid_t visual = 0;
    int width = 0, height = 0;
};

// The window's visual and size when it shows on screen in colour (InputOutput, mapped, viewable).
std::optional<Viewable> viewable(xcb_connection_t* c, xcb_window_t window) {
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return std::nullopt;
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
    return Viewable{attributes->visual, geometry->width, geometry->height};
}

// The tray's window on screen. The manager's window is often an unmapped stand-in that only holds
// the selection (trayer's is): then the largest window on screen made by the same client (the same
// resource-id base) is taken, searched a few levels down from the root.
xcb_window_t trayWindow(xcb_connection_t* c, xcb_window_t manager) {
    const xcb_window_t top = topLevelOf(c, manager);
    if (top != XCB_WINDOW_NONE && viewable(c, top)) return top;
    const std::uint32_t mask = xcb_get_setup(c)->resource_id_mask;
    // The bits outside the mask name the client: with mask 0x1FFFFF, window 0x2400007 belongs to
    // client 0x2400000.
    const std::uint32_t client = manager & ~mask;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> level{root};
    xcb_window_t best = XCB_WINDOW_NONE;
    long bestArea = 0;
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const xcb_window_t w = children[i];
                // Another client's window, such as a window manager's frame, may hold one of the
                // tray's, so it goes to the next level. The client's own windows are not entered:
                // their children show only inside them and cannot cover more.
                if ((w & ~mask) != client) {
                    next.push_back(w);
                    continue;
                }
                if (const std::optional<Viewable> v = viewable(c, w); v && long(v->width) * v->height > bestArea) {
                    best = w;
                    bestArea = long(v->width) * v->height;
                }
            }
        }
        level = std::move(next);
    }
    return best;
}

// The colour most of a few pixels near the window's corners show: icons sit inside, away from them.
std::optional<QColor> backgroundOf(xcb_connection_t* c, xcb_window_t window) {
    const std::optional<Viewable> v = viewable(c, window);
    if (!v) return std::nullopt;
    const xcb_visualtype_t* visual = visualOf(c, v->visual);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
    // One pixel in from each edge, clamped for tiny windows: width 200 samples x at 1 and 198,
    // width 1 samples 0 twice.
    const int left = std::min(1, v->width - 1), right = std::max(0, v->width - 2);
    const int top = std::min(1, v->height - 1), bottom = std::max(0, v->height - 2);
    std::map<QRgb, int> votes;
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        auto image = reply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(x), std::int16_t(y), 1, 1, ~0u), nullptr));
        // A pixel that could not be read, or one of less than 24-bit depth, casts no vote.
        if (!image || xcb_get_image_data_length(image.get()) < 4 || image->depth < 24) continue;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
        const QRgb rgb = qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                              channel(pixel, visual->blue_mask));
        ++votes[rgb];
    }
    if (votes.empty()) return std::nullopt;
    // Three equal corners outvote one that differs; on a tie the smallest QRgb wins, as the map is
    // sorted and max_element keeps the first.
    const auto best = std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return QColor(best->first);
}

} // namespace

std::optional<QColor> XcbTrayReading::foregroundOf(const std::vector<std::uint32_t>& values) {
    if (values.size() < 3) return std::nullopt;
    // Clamping first keeps the product within 32 bits: 0xFFFF gives 255 and 0x8080 gives 32896 *
    // 255 / 65535 = 128.
    auto eight = [](std::uint32_t v) { return int(std::min<std::uint32_t>(v, 0xFFFF) * 255 / 0xFFFF); };
    return QColor(eight(values[0]), eight(values[1]), eight(values[2]));
}

// Makes the atom if needed, unlike internAtom, so a watcher has an id to compare events with
// before any tray has run.
xcb_atom_t XcbTrayReading::atom(xcb_connection_t* c, const char* name) {
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t XcbTrayReading::manager(xcb_connection_t* c, int screen) {
    const xcb_atom_t selection = internAtom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    if (selection == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    auto r = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
}

TrayColors XcbTrayReading::read(xcb_connection_t* c, xcb_window_t manager) {
    if (!c || manager == XCB_WINDOW_NONE) return {};
    TrayColors colors;
    colors.foreground = foregroundOf(cardinals(c, manager, "_NET_SYSTEM_TRAY_COLORS"));
    if (colors.foreground) return colors;
    const xcb_window_t panel = trayWindow(c, manager);
    if (panel != XCB_WINDOW_NONE) colors.background = backgroundOf(c, panel);
    return colors;
}

TrayColors XcbTrayReading::read(xcb_connection_t* c, int screen) { return read(c, manager(c, screen)); }

} // namespace kv

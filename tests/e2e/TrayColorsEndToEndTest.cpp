// What the tray tells about its colours, read from a real X server: a tray manager of the test's own
// that publishes its foreground, the same without it (its window's colour is read), and trayer; and
// the palette that follows them as trays come, change their colours and give way to a host.
#include "platform/linux/XcbTrayPalette.h"
#include "platform/linux/XcbTrayReading.h"
#include "shell/TrayInk.h"
#include "support/PrivateDBus.h"
#include "support/XDesktop.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kv {
namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Sends a tray protocol message of `type` to `to`: the time, then two words.
void sendMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, std::uint32_t first, std::uint32_t second,
                 std::uint32_t mask) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = first;
    message.data.data32[2] = second;
    xcb_send_event(c, 0, to, mask, reinterpret_cast<const char*>(&message));
}

struct Connection {
    explicit Connection(const QString& display) : c(xcb_connect(display.toLatin1().constData(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return c && !xcb_connection_has_error(c); }
    xcb_connection_t* c;
};

void publishColors(xcb_connection_t* c, xcb_window_t tray, const std::vector<std::uint32_t>& colors) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, tray, intern(c, "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32,
                        std::uint32_t(colors.size()), colors.data());
    xcb_flush(c);
}

// Four colours of three 16-bit channels: the foreground `grey` on all three, then red, orange, green.
std::vector<std::uint32_t> colorsWithForeground(std::uint32_t grey) {
    return {grey, grey, grey, 0xFFFF, 0, 0, 0xFFFF, 0x8000, 0, 0, 0xFFFF, 0};
}

// A stand-in tray manager: a 200 × 24 window in `pixel` at the top of the screen, owning the tray
// selection and announcing it to the root window's listeners, with `_NET_SYSTEM_TRAY_COLORS` when
// `colors` is given.
xcb_window_t makeTray(xcb_connection_t* c, std::uint32_t pixel, const std::vector<std::uint32_t>& colors) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 600, 0, 200, 24, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (!colors.empty()) publishColors(c, w, colors);
    xcb_map_window(c, w);
    const xcb_atom_t selection = intern(c, "_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(c, w, selection, XCB_CURRENT_TIME);
    sendMessage(c, screen->root, intern(c, "MANAGER"), selection, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip: all of it done
    return w;
}

// Asks the tray that owns the tray selection to dock a small window, as a tray icon does; the
// window stays until the connection closes.
void dockIcon(xcb_connection_t* c) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t icon = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, icon, screen->root, 0, 0, 22, 22, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const std::uint32_t embedInfo[] = {0, 1}; // XEmbed version 0, mapped
    const xcb_atom_t embedAtom = intern(c, "_XEMBED_INFO");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon, embedAtom, embedAtom, 32, 2, embedInfo);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, intern(c, "_NET_SYSTEM_TRAY_S0")), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_NONE) return;
    sendMessage(c, owner->owner, intern(c, "_NET_SYSTEM_TRAY_OPCODE"), 0 /* SYSTEM_TRAY_REQUEST_DOCK */, icon,
                XCB_EVENT_MASK_NO_EVENT);
    xcb_flush(c);
}

TEST(TrayColorsEndToEnd, ThePublishedForegroundElseTheTraysOwnColour) {
    if (!test::XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    test::XDesktop desktop;
    ASSERT_TRUE(desktop.startServer()) << "the X server did not come up";
    Connection x(desktop.display());
    ASSERT_TRUE(x.ok());
    const auto read = [&] { return XcbTrayReading::read(x.c, 0); };
    EXPECT_EQ(read(), TrayColors{}) << "no tray yet";

    // A light foreground published on a dark tray: the foreground wins.
    xcb_window_t tray = makeTray(x.c, 0x202020, colorsWithForeground(0xE0E0));
    TrayColors told = read();
    ASSERT_TRUE(told.foreground);
    EXPECT_EQ(told.foreground->rgb(), QColor(0xE0, 0xE0, 0xE0).rgb());
    xcb_destroy_window(x.c, tray);

    // Nothing published: the tray's own colour, read off the screen, dark or light.
    for (const std::uint32_t pixel : {0x202020u, 0xECECECu}) {
        tray = makeTray(x.c, pixel, {});
        told = read();
        EXPECT_FALSE(told.foreground);
        ASSERT_TRUE(told.background) << std::hex << pixel;
        EXPECT_EQ(told.background->rgb() & 0xFFFFFF, pixel);
        EXPECT_EQ(TrayInk::forTray(told, Appearance::light).plain, pixel == 0x202020u ? QColor(Qt::white) : QColor(Qt::black));
        xcb_destroy_window(x.c, tray);
    }
}

TEST(TrayColorsEndToEnd, TrayersBarIsReadAndTheMarkContrastsWithIt) {
    if (!test::XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    test::XDesktop desktop;
    ASSERT_TRUE(desktop.startServer() && desktop.startWindowManager() && desktop.startTray()) << "no tray";
    Connection x(desktop.display());
    ASSERT_TRUE(x.ok());
    // trayer maps its bar once an icon has docked: its colour can be read from then on.
    // A dock request that trayer takes before it is ready for it is lost: ask again now and then.
    TrayColors told;
    QElapsedTimer sinceDock;
    const bool read = QTest::qWaitFor([&] {
        if (!sinceDock.isValid() || sinceDock.elapsed() > 3000) {
            dockIcon(x.c);
            sinceDock.start();
        }
        told = XcbTrayReading::read(x.c, 0);
        return told.foreground || told.background;
    }, 90000);
    ASSERT_TRUE(read) << "trayer told nothing";
    const TrayInk ink = TrayInk::forTray(told, Appearance::light);
    EXPECT_FALSE(ink.edge);
    if (told.background) {
        EXPECT_NE(TrayInk::isDarkColor(ink.plain), TrayInk::isDarkColor(*told.background));
    }
    desktop.note(QStringLiteral("trayer's bar: %1").arg(told.background ? told.background->name() : QStringLiteral("-")));
}

// The palette reads when a tray takes the selection, when the tray's manager publishes other colours
// and when its window goes; while a StatusNotifier host is registered it tells nothing.
TEST(TrayColorsEndToEnd, ThePaletteFollowsTraysTheirColoursAndAHost) {
    if (!test::XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    test::XDesktop desktop;
    ASSERT_TRUE(desktop.startServer()) << "the X server did not come up";
    test::PrivateDBus bus;
    ASSERT_TRUE(bus.start()) << "no session bus";
    Connection x(desktop.display());
    ASSERT_TRUE(x.ok());
    XcbTrayPalette palette(desktop.display().toLatin1(), bus.connect(QStringLiteral("palette")));
    int changes = 0;
    palette.onChange = [&] { ++changes; };
    const auto shows = [&](const TrayColors& expected) {
        return QTest::qWaitFor([&] { return palette.colors() == expected; }, 60000);
    };
    const auto grey = [](int v) { return QColor(v, v, v); };

    const xcb_window_t first = makeTray(x.c, 0x202020, colorsWithForeground(0xE0E0));
    EXPECT_TRUE(shows({grey(0xE0), std::nullopt})) << "a tray that came";
    publishColors(x.c, first, colorsWithForeground(0x3030));
    EXPECT_TRUE(shows({grey(0x30), std::nullopt})) << "the tray's colours changed";

    const xcb_window_t second = makeTray(x.c, 0xECECEC, {});
    EXPECT_TRUE(shows({std::nullopt, grey(0xEC)})) << "another tray took the selection";
    const int before = changes;
    publishColors(x.c, first, colorsWithForeground(0xE0E0)); // no longer the tray: not read

    QDBusConnection host = bus.connect(QStringLiteral("host"));
    ASSERT_TRUE(host.registerService(QLatin1String(XcbTrayPalette::kHostWatcher)));
    EXPECT_TRUE(shows({})) << "a StatusNotifier host tells no colours";
    ASSERT_TRUE(host.unregisterService(QLatin1String(XcbTrayPalette::kHostWatcher)));
    EXPECT_TRUE(shows({std::nullopt, grey(0xEC)})) << "the host went";
    EXPECT_EQ(changes, before + 2) << "the tray that gave up the selection is no longer read";

    xcb_destroy_window(x.c, second);
    xcb_flush(x.c);
    EXPECT_TRUE(shows({})) << "the tray went";
    xcb_destroy_window(x.c, first);
    xcb_flush(x.c);
}

} // namespace
} // namespace kv

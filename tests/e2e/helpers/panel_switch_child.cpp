// Runs the application's delegate on the X display it is given and switches between its panels many
// times, as a person does: main → settings with the main panel's Settings button, settings → main
// with Overview (both clicked with the real pointer), and Escape (the real keyboard) then opening the
// other panel again. After each switch it waits for the panel opened to hold the X input focus and
// for the application to be active with it, lets the loop take what that queued, and once the X
// server has answered after that, looks whether the panel is still open and mapped. Reports in
// "key=value" lines:
//   switches   the switches made
//   closed     the first switch that left its panel closed ("round 2: Overview"; round 0 is the
//              first opening), empty when none
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/NotchDockBar.h"
#include "settings/SettingsView.h"
#include "shell/AppDelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace kv;
using namespace kv::helper;

namespace {

constexpr int kRounds = 6;
constexpr int kDeadlineMs = 60000;

// Whether the X server has `w`'s window mapped now (after a round trip).
bool mappedOnServer(const QWidget* w) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w->winId())), nullptr);
    const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return mapped;
}

// Whether the panel a switch opened is open and stays so: it comes to hold the X input focus and the
// application becomes active with it (a panel closed on the way answers at once), and after a few turns
// of the loop and a round trip to the server it is still shown and mapped.
bool staysOpen(GlassPanelController* controller) {
    GlassPanel* panel = controller->panel();
    const auto window = xcb_window_t(panel->winId());
    if (!QTest::qWaitFor([&] { return !controller->isShown() || inputFocus() == window; }, kDeadlineMs))
        fail("the panel never had the X input focus");
    if (!QTest::qWaitFor([&] {
            return !controller->isShown() || QGuiApplication::focusWindow() == panel->windowHandle();
        }, kDeadlineMs))
        fail("the application never became active with the panel");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    syncWithServer();
    QCoreApplication::processEvents();
    return controller->isShown() && mappedOnServer(panel);
}

// The window the window manager calls active (`_NET_ACTIVE_WINDOW`), as the server has it now.
xcb_window_t activeOnServer() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return XCB_WINDOW_NONE;
    static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t property = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return active;
}

// The visible button in `w` whose accessible name or text is `name`.
QAbstractButton* button(const QWidget* w, const QString& name) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && (b->accessibleName() == name || b->text() == name)) return b;
    fail(qPrintable(QStringLiteral("no %1 button").arg(name)));
}

// Clicks `b` once its panel has come to rest where it slides in and the window manager has done with
// handing it the focus (it names the panel active): a window manager still at that takes a click for
// itself, and the button never has it.
void clickAtRest(GlassPanelController* controller, const QAbstractButton* b) {
    if (!QTest::qWaitFor([&] { return !controller->isSliding(); }, kDeadlineMs)) fail("the panel never came to rest");
    const auto window = xcb_window_t(controller->panel()->winId());
    if (!QTest::qWaitFor([&] { return activeOnServer() == window; }, kDeadlineMs))
        fail("the window manager never named the panel active");
    askClick(b);
}

// Closes the panel with Escape from the keyboard.
void escape(GlassPanelController* controller) {
    askKey(QStringLiteral("Escape"), controller->panel());
    if (!QTest::qWaitFor([&] { return !controller->isShown(); }, kDeadlineMs)) fail("Escape did not close the panel");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The sensor feed's tool, where given: the stand-in replaying a feed that stays quiet, so that the
    // panels keep their layout under the pointer (a feed that cannot start changes it as it retries).
    AppDelegate delegate(desktopParts(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString()));
    launch(delegate);

    GlassPanel* mainPanel = openMain(delegate);
    GlassPanelController* main = delegate.mainPanel();
    int switches = 0;
    QString closed;
    const auto check = [&](int round, const char* how, GlassPanelController* opened) {
        ++switches;
        if (staysOpen(opened)) return true;
        closed = QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(how));
        return false;
    };
    check(0, "opened", main);
    for (int round = 1; round <= kRounds && closed.isEmpty(); ++round) {
        // A switch closes the panel it leaves at once; the one it opens may show and close between two looks.
        clickAtRest(main, button(mainPanel, QStringLiteral("Settings")));
        if (!QTest::qWaitFor([&] { return !main->isShown(); }, kDeadlineMs)) fail("the Settings button did nothing");
        GlassPanelController* settings = delegate.settingsPanel();
        if (!settings) { // the main panel closed before the click reached its button
            ++switches;
            closed = QStringLiteral("round %1: the main panel, as Settings was clicked").arg(round);
            break;
        }
        if (!check(round, "Settings", settings)) break;

        auto* view = childOf<SettingsView>(settings->panel(), "no settings view");
        clickAtRest(settings, button(view->footer(), QStringLiteral("Overview")));
        if (!QTest::qWaitFor([&] { return !settings->isShown(); }, kDeadlineMs)) fail("Overview did nothing");
        if (!check(round, "Overview", main)) break;

        escape(main);
        delegate.toggleSettings();
        if (!check(round, "Escape, then the settings panel", settings)) break;

        escape(settings);
        delegate.showMain();
        if (!check(round, "Escape, then the main panel", main)) break;
    }
    report("switches", switches);
    report("closed", closed);
    report("done", 1);
    return 0;
}

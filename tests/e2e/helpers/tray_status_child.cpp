// The status item in a real tray on the X display it is given, with the session bus the test gives
// it. Once the icon has docked and the tray's colours are known it asks the test to stop the bus
// ("do=stop-bus"), then makes the status changes the delegate makes (darkness, image, tooltip) and
// reports how long they took on the main thread ("refresh.ms"), then asks for the bus back
// ("do=resume-bus") before it ends.
#include "HelperLines.h"
#include "shell/StatusIcon.h"
#include "shell/TrayStatusItem.h"

#include <QElapsedTimer>
#include <QWindow>

namespace {

// Where the icon's window is: in a tray (its parent is not the root window) and on screen.
const char* whereIsTheIcon() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->objectName() != QLatin1String("QSystemTrayIconSysWindow") || !w->handle()) continue;
        xcb_connection_t* c = x11->connection();
        const auto window = xcb_window_t(w->winId());
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool in = tree && tree->parent != tree->root;
        const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(tree);
        std::free(a);
        return !in ? "the tray never docked the icon"
                   : shown ? "the tray's colours were never read" : "the tray docked the icon but never showed it";
    }
    return "the icon has no window";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace kv;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) helper::fail("not on X11");
    TrayStatusItem item;
    if (!QTest::qWaitFor([&] { return item.hasButton(); }, 60000)) helper::fail("no tray");
    item.setImage(StatusIcon::image({}, true, item.isDark(), false));
    // trayer now and then docks an icon without ever showing it: showing the icon again asks the
    // tray to dock it anew.
    bool read = false;
    for (int attempt = 0; attempt < 4 && !read; ++attempt) {
        if (attempt > 0) {
            helper::report("redocked", attempt);
            item.setVisible(false);
            item.setVisible(true);
        }
        read = QTest::qWaitFor([&] { return !item.ink().edge; }, 20000);
    }
    if (!read) helper::fail(whereIsTheIcon());
    helper::report("dark", item.isDark());

    helper::ask(QStringLiteral("stop-bus"));
    const struct {
        std::vector<Sensor> active;
        bool limited;
    } states[] = {{{Sensor::camera}, false}, {{}, true}, {{Sensor::mic, Sensor::screen}, false}, {{}, false}};
    QElapsedTimer took;
    took.start();
    for (const auto& s : states) {
        item.setImage(StatusIcon::image(s.active, true, item.isDark(), s.limited));
        item.setToolTip(QStringLiteral("Kestravine · %1 in use").arg(s.active.size()));
        QCoreApplication::processEvents();
    }
    helper::report("refresh.ms", long(took.elapsed()));
    helper::ask(QStringLiteral("resume-bus"));
    helper::report("done", 1);
    return 0;
}

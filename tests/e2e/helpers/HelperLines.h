#pragma once
// What the desktop helpers share: they talk to the test in lines on their standard output, reporting
// "key=value" and asking for real input or a look at the screen with "do=WORDS"; the test answers
// each request with a line of its own once it is done (XDesktop::runHelper).
#include <QApplication>
#include <QByteArray>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace kv::helper {

inline void report(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}
inline void report(const char* key, long value) { report(key, QString::number(value)); }

[[noreturn]] inline void fail(const char* why) {
    report("error", QString::fromUtf8(why));
    std::exit(3);
}

// Waits, with the event loop running, for the test's answer to a request; the answer.
inline QByteArray awaitAnswer() {
    QByteArray line;
    const bool answered = QTest::qWaitFor([&] {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        while (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP))) {
            char c = 0;
            if (::read(STDIN_FILENO, &c, 1) != 1) return true;
            if (c == '\n') return true;
            line += c;
        }
        return false;
    }, 120000);
    if (!answered) fail("the test did not answer");
    return line;
}

// Asks the test for input, or a look, and waits until it is done; the test's answer.
inline QByteArray ask(const QString& what) {
    std::printf("do=%s\n", what.toUtf8().constData());
    std::fflush(stdout);
    return awaitAnswer();
}

inline QPoint centreOnScreen(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// Waits until the X server has carried out everything this program has asked of it so far (window
// geometry, shapes): input another client sends from now on meets the windows as they stand here.
inline void syncWithServer() {
    QCoreApplication::processEvents();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The window holding the X server's input focus, as the server has it now (after a round trip); 0
// where there is no X connection.
inline xcb_window_t inputFocus() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return 0;
    xcb_connection_t* c = x11->connection();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

// Waits until the X server's input focus is on the window of `w`: a key another client sends from
// then on goes to it (the window manager may hand the focus over after the window is active here).
inline void awaitInputFocus(const QWidget* w, int timeoutMs = 60000) {
    const auto window = xcb_window_t(w->window()->winId());
    if (!QTest::qWaitFor([&] { return inputFocus() == window; }, timeoutMs)) fail("the window never had the X input focus");
}

// Whether the X server shows the window of `w` now (mapped, and its parents too), after a round trip.
inline bool viewable(const QWidget* w) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!w || !w->isVisible() || !x11 || !x11->connection()) return false;
    xcb_connection_t* c = x11->connection();
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w->winId())), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return shown;
}

// Whether a click at the centre of `w` would reach it: it is visible, and its window, where it is
// shaped, takes input there.
inline bool reachable(const QWidget* w) {
    if (!w->isVisible()) return false;
    const QWidget* window = w->window();
    const QRegion mask = window->mask();
    return mask.isEmpty() || mask.contains(w->mapTo(window, w->rect().center()));
}

// Whether the X server has the window of `w` where this program has it (after a round trip): the
// window manager moves a window it manages when it gets to it, and until then a click at the place
// asked for lands on whatever lies there.
inline bool placedOnServer(const QWidget* w) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return true;
    xcb_connection_t* c = x11->connection();
    const QWidget* window = w->window();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    const bool placed = t && QPoint(t->dst_x, t->dst_y) == window->mapToGlobal(QPoint(0, 0));
    free(t);
    return placed;
}

// Asks the test for pointer input `what` ("click", or what the test knows) at the centre of `w` once
// the pointer would reach it there: a panel still fitting itself to new content is shaped to the old
// one and lets the pointer through to whatever lies below, and a window the window manager has not
// yet moved is elsewhere on the screen.
inline void askAt(const QString& what, const QWidget* w, int timeoutMs = 60000) {
    if (!QTest::qWaitFor([&] { return reachable(w) && placedOnServer(w); }, timeoutMs))
        fail("the pointer would not reach the control");
    syncWithServer();
    const QPoint at = centreOnScreen(w);
    ask(QStringLiteral("%1 %2 %3").arg(what).arg(at.x()).arg(at.y()));
}

inline void askClick(const QWidget* w) { askAt(QStringLiteral("click"), w); }

// Waits until a popup menu shows and its window is exposed; the menu. `name` names it when it fails
// ("context menu": "no context menu").
inline QMenu* awaitPopupMenu(const QString& name) {
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }, 30000))
        fail(qPrintable(QStringLiteral("no ") + name));
    if (!QTest::qWaitForWindowExposed(menu, 60000)) fail(qPrintable(QStringLiteral("the %1 was never exposed").arg(name)));
    return menu;
}

// Asks the test to type `keys` (xdotool's names) into the window of `w`. The test types them only
// once the X server has the input focus there (XDesktop::key): a window Qt already calls active
// may not have it yet while the window manager hands it over.
inline void askKey(const QString& keys, const QWidget* w) {
    syncWithServer();
    if (ask(QStringLiteral("key %1 %2").arg(keys).arg(w->window()->winId())) != "ok")
        fail("the window never had the input focus for a key");
}

} // namespace kv::helper

/*
 * Builds a private X11 desktop out of child processes (Xvfb, a D-Bus daemon, openbox, trayer,
 * optionally xcompmgr) and lets a test start programs on it, look at their windows and send them
 * input. All children get env_, which the start steps fill in as they succeed, so the server comes
 * first, then the bus, then the clients. Questions about windows go over one xcb connection, while
 * input goes through xdotool. Output, exits and progress notes of the children collect in one
 * timed log, printed when a test fails. Waits made with qWaitFor keep Qt's events running, which
 * is how that output arrives meanwhile.
 */
#include "support/XDesktop.h"

#include "support/DeepFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace kv::test {
namespace {

// Generous limits: on a loaded machine a start may take long, and each wait ends as soon as what it
// waits for happens.
constexpr int kStartLimitMs = 60000;
// These bound the retries, and each try has its own time limits, so a desktop that cannot start
// ends in false and not in an endless loop.
constexpr int kServerAttempts = 5;
constexpr int kClientAttempts = 3;

// Asks the server for the atom and creates it if it does not exist yet (the 0 is only_if_exists),
// so XCB_ATOM_NONE comes back just when the request failed. It costs one round trip. Replies from
// xcb are allocated with malloc and belong to the caller, hence the free() here and after the
// other requests.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The first window in property `name` of `window`, 0 when it has none.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, const char* name) {
    const xcb_atom_t property = atom(c, name);
    if (property == XCB_ATOM_NONE) return 0;
    // The length is counted in 32-bit units, so 1 fetches a single window id. A missing property
    // or a vanished window gives an empty or null reply, and the checks below turn both into 0.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = 0;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// The first screen is enough, because startServerOnce() gives Xvfb a screen 0 and no other.
xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

} // namespace

// The clock starts before anything can be logged, since append() stamps lines with it. The removed
// variables would send a launched program to the offscreen platform that the test's main() sets,
// or to the display of the user's own session; DISPLAY returns once our server has answered.
XDesktop::XDesktop(QSize screen) : screen_(screen) {
    clock_.start();
    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env_.remove(QStringLiteral("DISPLAY"));
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    // Xvfb is captured for errors only: its standard output carries the display number, which
    // startServerOnce() has to read itself.
    capture(server_, QStringLiteral("Xvfb"), true);
    capture(windowManager_, QStringLiteral("openbox"), false);
    capture(tray_, QStringLiteral("trayer"), false);
    capture(compositor_, QStringLiteral("xcompmgr"), false);
    capture(busy_, QStringLiteral("busy"), true);
}

// Programs end before the desktop they run on, the newest first, and the server goes last. The log
// is printed after the stops so that it also holds how the processes ended.
XDesktop::~XDesktop() {
    for (qsizetype i = launched_.size() - 1; i >= 0; --i)
        if (launched_[i]) stop(*launched_[i]);
    stop(tray_);
    stop(compositor_);
    stop(windowManager_);
    stop(busy_);
    bus_.stop();
    stopServer();
    if (::testing::Test::HasFailure() || qEnvironmentVariableIsSet("KV_DESKTOP_LOG")) printLog();
    // Processes a test still holds no longer report here.
    for (const QPointer<QProcess>& p : std::as_const(launched_))
        if (p) QObject::disconnect(p, nullptr, nullptr, nullptr);
    // The handlers made by capture() hold a pointer to this object. They are cut only now, because
    // the stops above still report through them.
    QObject::disconnect(&server_, nullptr, nullptr, nullptr);
    QObject::disconnect(&windowManager_, nullptr, nullptr, nullptr);
    QObject::disconnect(&tray_, nullptr, nullptr, nullptr);
    QObject::disconnect(&compositor_, nullptr, nullptr, nullptr);
    QObject::disconnect(&busy_, nullptr, nullptr, nullptr);
}

bool XDesktop::available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

// The order matters and the first failure ends it: the window manager and the tray need the
// connection that startServer() opens, and they take the bus address from env_ when they start.
bool XDesktop::start() { return startServer() && startSessionBus() && startWindowManager() && startTray(); }

bool XDesktop::startServer() {
    for (int attempt = 1; attempt <= kServerAttempts; ++attempt)
        if (startServerOnce(attempt)) return true;
    note(QStringLiteral("no X server of our own after %1 attempts").arg(kServerAttempts));
    return false;
}

// Xvfb picks the first display whose sockets it can bind and writes its number once it accepts
// clients. The number is ours only if a client of ours reaches, on it, a server whose process is
// ours: anything else (our server gone, another test's server answering) starts it again.
bool XDesktop::startServerOnce(int attempt) {
    // A retry begins from a clean state: the old connection is closed and the old process has been
    // stopped, as a QProcess cannot be started while it still runs.
    stopServer();
    // -displayfd 1 makes Xvfb choose a display and write its number to standard output. -noreset
    // keeps the server's state when its last client leaves. A screen of 1280 by 800 becomes
    // "1280x800x24", and grab() relies on that depth of 24.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screen_.width()).arg(screen_.height()), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server_.waitForStarted(kStartLimitMs)) {
        note(QStringLiteral("Xvfb did not start: %1").arg(server_.errorString()));
        return false;
    }
    // Kept now, because processId() is 0 once the process has ended, and both the peer check and
    // the notes below need it.
    const qint64 pid = server_.processId();
    QByteArray number;
    (void)QTest::qWaitFor([&] {
        // The number may arrive in pieces, so they are joined until the newline is there. An Xvfb
        // that exits ends the wait as well.
        number += server_.readAllStandardOutput();
        return number.contains('\n') || server_.state() != QProcess::Running;
    }, kStartLimitMs);
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    // Without the newline the number may be incomplete: "1" could be the start of "12\n". With it,
    // "12\n" is trimmed to 12 and becomes display ":12".
    if (!number.contains('\n') || !ok) {
        note(QStringLiteral("attempt %1: Xvfb (pid %2) gave no display number (%3)")
                 .arg(attempt).arg(pid).arg(server_.state() == QProcess::Running ? QStringLiteral("still running")
                                                                                 : QStringLiteral("it ended")));
        return false;
    }
    display_ = QStringLiteral(":%1").arg(n);
    note(QStringLiteral("attempt %1: Xvfb (pid %2) reports display %3").arg(attempt).arg(pid).arg(display_));

    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the object still has to be released with xcb_disconnect().
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        note(QStringLiteral("display %1 does not answer (Xvfb %2)")
                 .arg(display_, server_.state() == QProcess::Running ? QStringLiteral("still runs")
                                                                     : QStringLiteral("has ended")));
        xcb_disconnect(c);
        return false;
    }
    // For a Unix socket the kernel tells which process is at the other end. If that pid is not the
    // one started above, another server answers on this display.
    ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(xcb_get_file_descriptor(c), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid != pid) {
        note(QStringLiteral("display %1 is served by pid %2, not by our Xvfb (pid %3)").arg(display_).arg(peer.pid).arg(pid));
        xcb_disconnect(c);
        return false;
    }
    // Set only after all checks have passed. A failed attempt leaves connection_ null, and the
    // methods that need the server then return early with an empty or false result.
    connection_ = c;
    env_.insert(QStringLiteral("DISPLAY"), display_);
    note(QStringLiteral("display %1 answers from our Xvfb").arg(display_));
    return true;
}

// May be called repeatedly: a null connection and a process that is not running are both left
// alone.
void XDesktop::stopServer() {
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
    stop(server_);
}

bool XDesktop::startSessionBus() {
    if (!bus_.start()) {
        note(QStringLiteral("the session bus did not start"));
        return false;
    }
    // Reaches processes started from now on; those already running keep the environment they were
    // given.
    env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    note(QStringLiteral("session bus at %1").arg(bus_.address()));
    return true;
}

// Asking the check window for its own id rules out a property left on the root by a window manager
// that has ended: its window is gone, so the second question yields 0 and not the same id.
bool XDesktop::windowManagerReady() {
    if (!connection_) return false;
    // EWMH: the window manager names a check window on the root, and the window names itself.
    const xcb_window_t check = windowProperty(connection_, rootOf(connection_), "_NET_SUPPORTING_WM_CHECK");
    return check != 0 && windowProperty(connection_, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

// openbox names its check window before it is ready to take windows in: a window mapped then may
// never be managed, and never show. It is ready once it has framed (reparented) a window of ours,
// mapped again now and then in case its first request went by unanswered.
bool XDesktop::windowManagerFrames() {
    xcb_connection_t* c = connection_;
    const xcb_window_t root = rootOf(c);
    const xcb_window_t probe = xcb_generate_id(c);
    // An ordinary window without override-redirect, so mapping it goes through the window manager
    // as it would for an application.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    QElapsedTimer sinceMap;
    const bool framed = QTest::qWaitFor([&] {
        // The timer is invalid on the first pass, so the probe is mapped at once, and then again
        // after more than 500 ms without a frame. The flush is needed because xcb otherwise keeps
        // the request in its buffer.
        if (!sinceMap.isValid() || sinceMap.elapsed() > 500) {
            xcb_map_window(c, probe);
            xcb_flush(c);
            sinceMap.start();
        }
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
        const bool reparented = tree && tree->parent != root;
        std::free(tree);
        return reparented || windowManager_.state() != QProcess::Running;
    }, kStartLimitMs);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    // The wait also ends when openbox exits, so its state decides whether the result counts.
    return framed && windowManager_.state() == QProcess::Running;
}

bool XDesktop::startWindowManager() {
    if (!connection_) return false;
    for (int attempt = 1; attempt <= kClientAttempts; ++attempt) {
        // The first entry of windowManagerCommand_ is the program and the rest are its arguments.
        // A program that cannot be started at all gives up at once; one that starts but does not
        // take over the screen is tried again, and startClient() stops the previous instance
        // first.
        if (!startClient(windowManager_, windowManagerCommand_.front(), windowManagerCommand_.mid(1))) return false;
        const bool ready = QTest::qWaitFor(
            [&] { return windowManager_.state() != QProcess::Running || windowManagerReady(); }, kStartLimitMs);
        if (ready && windowManager_.state() == QProcess::Running && windowManagerFrames()) {
            note(QStringLiteral("openbox manages the screen"));
            return true;
        }
        note(QStringLiteral("openbox %1").arg(windowManager_.state() != QProcess::Running ? QStringLiteral("ended")
                                                                                           : QStringLiteral("never managed the screen")));
    }
    return false;
}

// Makes openbox slow on purpose: it is tied to one processor at a low priority, next to a process
// that keeps that processor busy. An openbox already running is replaced, because
// startWindowManager() stops it before starting the new command.
bool XDesktop::startSlowWindowManager() {
    if (!connection_) return false;
    // The last processor this process may run on: the others keep the server and the application quick.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The loop keeps the highest processor in the set: with 0 to 3 allowed it ends at 3. If the
    // set cannot be read, 0 stays.
    int cpu = 0;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed)) cpu = i;
    const QString pin = QString::number(cpu);
    busy_.setProcessEnvironment(env_);
    busy_.setStandardOutputFile(QProcess::nullDevice());
    // Runs in the child before the program starts. The kernel then kills the busy process when its
    // parent dies, so a crashed test does not leave a processor spinning.
    busy_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    busy_.start(QStringLiteral("taskset"), {QStringLiteral("-c"), pin, QStringLiteral("yes")});
    if (!busy_.waitForStarted(kStartLimitMs)) {
        note(QStringLiteral("the busy process did not start: %1").arg(busy_.errorString()));
        return false;
    }
    note(QStringLiteral("busy process (pid %1) on processor %2").arg(busy_.processId()).arg(cpu));
    // taskset and nice both replace themselves with the command they are given, so the process
    // that windowManager_ watches becomes openbox itself.
    windowManagerCommand_ = {QStringLiteral("taskset"), QStringLiteral("-c"), pin, QStringLiteral("nice"),
                             QStringLiteral("-n"), QStringLiteral("15"), QStringLiteral("openbox")};
    return startWindowManager();
}

// trayer maps its own window only once an icon docks (or on a whim, before), so the tray is up once
// it owns the tray selection: what an application looks for to dock its icon.
bool XDesktop::trayShown() { return tray_.state() == QProcess::Running && ownsSelection("_NET_SYSTEM_TRAY_S0"); }

// X programs announce a role on a screen by owning a selection, and an owner of 0 means that
// nobody does. Used for the tray and for the compositor.
bool XDesktop::ownsSelection(const char* selection) {
    if (!connection_) return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(connection_, selection)), nullptr);
    const bool owned = owner && owner->owner != 0;
    std::free(owner);
    return owned;
}

// Not part of start(), and tried once. The wait ends on either outcome: ready stays false on a
// timeout, while ready with a process no longer running means that it exited.
bool XDesktop::startCompositor() {
    if (!connection_) return false;
    if (!startClient(compositor_, QStringLiteral("xcompmgr"), {})) return false;
    const bool ready = QTest::qWaitFor(
        [&] { return compositor_.state() != QProcess::Running || ownsSelection("_NET_WM_CM_S0"); }, kStartLimitMs);
    if (ready && compositor_.state() == QProcess::Running) {
        note(QStringLiteral("xcompmgr owns the compositing selection"));
        return true;
    }
    note(QStringLiteral("xcompmgr %1").arg(ready ? QStringLiteral("ended") : QStringLiteral("never took the selection")));
    return false;
}

// True when the window sits inside a window made by the client that owns the tray selection. A
// window directly below the root is not docked, whoever made it.
bool XDesktop::inTray(qint64 window) {
    if (!connection_) return false;
    xcb_connection_t* c = connection_;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_SYSTEM_TRAY_S0")), nullptr);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window)), nullptr);
    // A window's id carries the resource base of the client that made it.
    const uint32_t client = ~xcb_get_setup(c)->resource_id_mask;
    // The parent need not be the selection window itself, so the clients are compared and not the
    // ids. With a mask of 0x001fffff, ids 0x00a00003 and 0x00a0000f both reduce to 0x00a00000 and
    // so come from one client.
    const bool embedded = owner && owner->owner != 0 && tree && tree->parent != tree->root
                          && (tree->parent & client) == (owner->owner & client);
    std::free(owner);
    std::free(tree);
    return embedded;
}

// Finds the docked icon of process pid: one of its visible windows of at most 64 by 64 pixels for
// which inTray() holds. It is returned once two looks in a row see it at the same place and width,
// since a tray still moves icons while it lays them out. On a timeout the result is empty even if
// a window was seen; the last sighting goes to the log.
std::optional<XWindow> XDesktop::traySlot(qint64 pid, int timeoutMs) {
    std::optional<XWindow> seen, slot;
    const bool settled = QTest::qWaitFor([&] {
        std::optional<XWindow> now;
        for (const XWindow& g : windowsOf(pid))
            if (g.width <= 64 && g.height <= 64 && inTray(g.window)) now = g;
        const bool still = now && seen && now->x == seen->x && now->y == seen->y && now->width == seen->width;
        seen = now;
        if (still) slot = now;
        return still;
    }, timeoutMs);
    if (!settled)
        note(seen ? QStringLiteral("the tray slot never settled; last seen at %1,%2").arg(seen->x).arg(seen->y)
                  : QStringLiteral("no tray slot appeared"));
    return slot;
}

// Clicks until opened() says that the click took effect. The slot is looked up afresh on each
// attempt, as it may have moved. A missing slot uses up an attempt too: the first waits up to 60 s
// and later ones 5 s, so three attempts without a slot take about 70 s.
bool XDesktop::clickTraySlot(qint64 pid, const std::function<bool()>& opened, int attempts) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const std::optional<XWindow> slot = traySlot(pid, attempt == 1 ? 60000 : 5000);
        if (!slot) continue;
        note(QStringLiteral("click on the tray slot %1 at %2,%3, attempt %4").arg(slot->window).arg(slot->x).arg(slot->y).arg(attempt));
        // The middle of the slot: at x 1200 and a width of 24 the click lands at 1212.
        click(slot->x + slot->width / 2, slot->y + slot->height / 2);
        if (QTest::qWaitFor(opened, 20000)) return true;
    }
    return false;
}

bool XDesktop::startTrayOnce(std::optional<quint32> tint) {
    // The list ends with --transparent, whose value is added by the branches below, so nothing may
    // be put in between. A tint is written as six hexadecimal digits, 0x1a2b as "0x001a2b".
    QStringList args{QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                     QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                     QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--SetPartialStrut"),
                     trayStrut_ ? QStringLiteral("true") : QStringLiteral("false"), QStringLiteral("--transparent")};
    // A tint shows through a "transparent" bar of no transparency at all.
    if (tint)
        args << QStringLiteral("true") << QStringLiteral("--alpha") << QStringLiteral("0") << QStringLiteral("--tint")
             << QStringLiteral("0x%1").arg(*tint, 6, 16, QChar(u'0'));
    else
        args << QStringLiteral("false");
    if (!startClient(tray_, QStringLiteral("trayer"), args)) return false;
    const bool shown = QTest::qWaitFor([&] { return tray_.state() != QProcess::Running || trayShown(); }, kStartLimitMs);
    if (shown && tray_.state() == QProcess::Running) {
        note(QStringLiteral("the tray owns the tray selection"));
        return true;
    }
    note(QStringLiteral("trayer %1").arg(shown ? QStringLiteral("ended") : QStringLiteral("never took the tray selection")));
    return false;
}

// A trayer that fails to start is retried just like one that never takes the selection. Calling
// this while a tray runs replaces it, which is how a different tint is applied.
bool XDesktop::startTray(std::optional<quint32> tint) {
    if (!connection_) return false;
    for (int attempt = 1; attempt <= kClientAttempts; ++attempt)
        if (startTrayOnce(tint)) return true;
    return false;
}

void XDesktop::stopTray() {
    stop(tray_);
    note(QStringLiteral("the tray is stopped"));
}

// Returns a null image when there is no connection, the window is gone or cannot be read, or its
// depth is not 24.
QImage XDesktop::grab(qint64 window) {
    if (!connection_) return {};
    xcb_connection_t* c = connection_;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    QImage out;
    if (g && g->depth == 24) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), 0, 0, g->width, g->height, ~0u), nullptr);
        // Depth 24 comes 32 bits a pixel, in the order QImage::Format_RGB32 keeps.
        if (image && xcb_get_image_data_length(image) >= g->width * g->height * 4)
            out = QImage(xcb_get_image_data(image), g->width, g->height, g->width * 4, QImage::Format_RGB32).copy();
        // The copy() above has to come before this: a QImage made over raw bytes does not own
        // them, and these bytes belong to the reply.
        std::free(image);
    }
    std::free(g);
    return out;
}

// Affects processes started afterwards, so call it before launch() or runHelper(). The folders lie
// inside home, which has to outlive the programs that use them because a TempDir removes its
// folder when destroyed.
QString XDesktop::useHome(const TempDir& home, const QString& scenario) {
    const QString root = deepFolder(home.path(), 150);
    for (const char* sub : {"config", "data", "runtime"}) QDir(root).mkpath(QString::fromLatin1(sub));
    const QString runtime = root + QStringLiteral("/runtime");
    // The XDG rules ask for a runtime folder that only its user can enter (mode 0700), so the
    // rights are set whatever mkpath() left.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_.insert(QStringLiteral("HOME"), home.path());
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env_.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env_.insert(QStringLiteral("KESTRAVINE_LOG_SCENARIO"), scenario);
    return root;
}

// The caller keeps ownership of p, and the guarded pointer in launched_ turns null if it is
// destroyed before the desktop. Pass a fresh QProcess: each call connects new handlers, so a
// second launch of the same one would note its exit twice. A failed start also fails the test,
// which gets the log printed.
bool XDesktop::launch(QProcess& p, const QString& program, const QStringList& args) {
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Connected before the start, so that the first output is logged as well.
    capture(p, QFileInfo(program).fileName(), false);
    launched_ << QPointer<QProcess>(&p);
    p.start(program, args);
    const bool started = p.waitForStarted(kStartLimitMs);
    note(started ? QStringLiteral("%1 started (pid %2)").arg(program).arg(p.processId())
                 : QStringLiteral("%1 did not start: %2").arg(program, p.errorString()));
    EXPECT_TRUE(started) << program.toStdString();
    return started;
}

// For a process whose standard output the caller reads itself. Call it before the start, because
// the channel mode takes effect at the next start.
void XDesktop::logErrorsOf(QProcess& p, const QString& tag) {
    p.setProcessChannelMode(QProcess::SeparateChannels);
    capture(p, tag, true);
}

// Runs a helper that talks in lines. A line "name=value" is a result, kept in the returned map,
// where a repeated name overwrites the earlier value. A line "do=..." is a request, answered on
// the helper's standard input once it is carried out. A "done" or "error" result ends the
// exchange; after a timeout the map holds what came until then, without "done".
std::map<QString, QString> XDesktop::runHelper(const QString& program, const QStringList& args,
                                              const HelperRequest& act, int timeoutMs) {
    QProcess child;
    child.setProcessEnvironment(env_);
    const QString tag = QFileInfo(program).fileName();
    logErrorsOf(child, tag);
    std::map<QString, QString> r;
    child.start(program, args);
    if (!child.waitForStarted(kStartLimitMs)) {
        note(QStringLiteral("%1 did not start: %2").arg(program, child.errorString()));
        r[QStringLiteral("error")] = QStringLiteral("the helper did not start");
        return r;
    }
    const auto handle = [&](const QString& line) {
        if (!line.startsWith(QStringLiteral("do="))) {
            // Only the first "=" divides name and value: "error=a=b" gives the name "error" and
            // the value "a=b".
            r[line.section(u'=', 0, 0)] = line.section(u'=', 1);
            return;
        }
        note(QStringLiteral("%1 asks: %2").arg(tag, line.mid(3)));
        const QStringList words = line.mid(3).split(u' ');
        // Key presses are handled here and not by act. "do=key Return 4194310" types Return once
        // the focus is in window 4194310. A missing id counts as 0, which focusIsIn() refuses, so
        // the answer is "no-focus" when key() runs out of time.
        if (words[0] == QStringLiteral("key")) {
            child.write(key(words.value(1), words.value(2).toLongLong()) ? "ok\n" : "no-focus\n");
            return;
        }
        if (act) act(words);
        child.write("ok\n");
    };
    QElapsedTimer waited;
    waited.start();
    QByteArray pending;
    while (waited.elapsed() < timeoutMs) {
        // A helper that has ended may have left output unread, so the loop goes on until that is
        // taken too.
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0) break;
        // Waits in short slices so that the time limit is looked at regularly even while the
        // helper is silent.
        child.waitForReadyRead(500);
        pending += child.readAllStandardOutput();
        qsizetype end;
        // Complete lines are taken off the front and a partial one stays for the next read: from
        // "a=1\nb=" the line "a=1" is handled and "b=" is kept.
        while ((end = pending.indexOf('\n')) >= 0) {
            handle(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
        if (r.count(QStringLiteral("done")) || r.count(QStringLiteral("error"))) break;
    }
    // The helper sees the end of its input, which lets it finish by itself; after 30 seconds it is
    // stopped.
    child.closeWriteChannel();
    if (!child.waitForFinished(30000)) stop(child);
    return r;
}

// Sends the output of p to the log under tag, and notes how it ended. With errorsOnly its standard
// output is left unread for someone else. Having p as the context object removes the connections
// with the process, but they also hold this desktop, so the destructor cuts them.
void XDesktop::capture(QProcess& p, const QString& tag, bool errorsOnly) {
    if (!errorsOnly)
        QObject::connect(&p, &QProcess::readyReadStandardOutput, &p,
                         [this, &p, tag] { append(tag, p.readAllStandardOutput()); });
    QObject::connect(&p, &QProcess::readyReadStandardError, &p, [this, &p, tag] { append(tag, p.readAllStandardError()); });
    QObject::connect(&p, &QProcess::finished, &p, [this, tag](int code, QProcess::ExitStatus status) {
        note(status == QProcess::NormalExit ? QStringLiteral("%1 exited with %2").arg(tag).arg(code)
                                            : QStringLiteral("%1 was ended by a signal").arg(tag));
    });
}

// Blocks until xdotool ends, so its input has been sent when this returns. Failures are logged and
// not returned: the caller gets whatever was written, possibly an empty string.
QString XDesktop::xdotool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(kStartLimitMs)) note(QStringLiteral("xdotool %1 did not finish").arg(args.join(u' ')));
    const QByteArray errors = p.readAllStandardError();
    if (!errors.isEmpty()) append(QStringLiteral("xdotool ") + args.value(0), errors);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// As `xdotool search --onlyvisible --pid` and `getwindowgeometry` see them (same windows, same order,
// same frames), asked over our own connection: one process per question would take seconds on a
// loaded machine, longer than a pill stays.
std::vector<XWindow> XDesktop::windowsOf(qint64 pid) {
    std::vector<XWindow> out;
    if (!connection_) return out;
    xcb_connection_t* c = connection_;
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID"), nameAtom = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    const auto children = [&](xcb_window_t w) {
        std::vector<xcb_window_t> list;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr)) {
            const xcb_window_t* ids = xcb_query_tree_children(tree);
            list.assign(ids, ids + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return list;
    };
    // Empty when the property is missing or has another type or format. The length of 4096 counts
    // 32-bit units, so text is read up to 16384 bytes.
    const auto text = [&](xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
        QString value;
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr)) {
            if (r->type == type && r->format == 8)
                value = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
            std::free(r);
        }
        return value;
    };
    // A window's children first, then below each child in turn, as xdotool searches.
    std::function<void(xcb_window_t)> search = [&](xcb_window_t parent) {
        const std::vector<xcb_window_t> level = children(parent);
        // The questions for all windows of a level are sent before the first answer is read. The
        // level then costs about one round trip and not two for each window.
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_property_cookie_t> pids;
        for (const xcb_window_t w : level) {
            attributes.push_back(xcb_get_window_attributes(c, w));
            pids.push_back(xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        }
        for (size_t i = 0; i < level.size(); ++i) {
            const xcb_window_t w = level[i];
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, attributes[i], nullptr);
            xcb_get_property_reply_t* p = xcb_get_property_reply(c, pids[i], nullptr);
            // Viewable means that the window and all its ancestors are mapped. A window that
            // vanished since the list was read gives null replies and counts as neither viewable
            // nor ours.
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            const bool ofPid = p && p->format == 32 && xcb_get_property_value_length(p) >= 4
                               && *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
            std::free(a);
            std::free(p);
            // Leaves the window out of the result but not out of the search: the loop at the end
            // still goes through its children, which is how application windows inside a window
            // manager's frame are found.
            if (!viewable || !ofPid) continue;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            // The geometry gives a position relative to the parent, which may be a frame.
            // Translating the window's own corner to the root gives the place on the screen that
            // click() needs.
            xcb_translate_coordinates_reply_t* t =
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
            // Windows one pixel wide or high are skipped, as they show nothing a test could look
            // for.
            if (g && t && g->width > 1 && g->height > 1) {
                XWindow found;
                found.window = w;
                found.width = g->width;
                found.height = g->height;
                found.x = t->dst_x;
                found.y = t->dst_y;
                found.name = text(w, nameAtom, utf8);
                // The older WM_NAME stands in when the UTF-8 title is missing or empty.
                if (found.name.isEmpty()) found.name = text(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
                out.push_back(found);
            }
            std::free(g);
            std::free(t);
        }
        for (const xcb_window_t w : level) search(w);
    };
    search(root);
    return out;
}

// The title has to match exactly; of several windows with the same title the first in search order
// is returned.
std::optional<XWindow> XDesktop::named(qint64 pid, const QString& name) {
    for (const XWindow& g : windowsOf(pid))
        if (g.name == name) return g;
    return std::nullopt;
}

// The window's top left corner on the screen, without any frame around it. Empty when the window
// no longer exists.
std::optional<QPoint> XDesktop::originOf(qint64 window) {
    if (!connection_) return std::nullopt;
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, xcb_window_t(window), rootOf(connection_), 0, 0), nullptr);
    if (!t) return std::nullopt;
    const QPoint origin(t->dst_x, t->dst_y);
    std::free(t);
    return origin;
}

// Moves the pointer to the point, because xdotool reports the window under the pointer. Programs
// on the desktop therefore see the pointer come in. A line "WINDOW=4194310" gives 4194310.
qint64 XDesktop::windowAt(int x, int y) {
    const QString shell = xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                   QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    for (const QString& line : shell.split(u'\n'))
        if (line.startsWith(QStringLiteral("WINDOW="))) return line.section(u'=', 1).toLongLong();
    return 0;
}

// Moving and clicking in one xdotool run leaves no gap in which another call could move the
// pointer.
void XDesktop::click(int x, int y, int button) {
    xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QString::number(button)});
}

qint64 XDesktop::inputFocus() {
    if (!connection_) return 0;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const qint64 focus = reply ? qint64(reply->focus) : 0;
    std::free(reply);
    return focus;
}

// The focus may be in a child of the window asked about, so comparing the two ids would not be
// enough.
bool XDesktop::focusIsIn(qint64 window) {
    if (!connection_ || window == 0) return false;
    xcb_window_t w = xcb_window_t(inputFocus());
    // Up from the focus through its parents; 0 (none) and 1 (the pointer's root) hold no window.
    while (w > 1) {
        if (w == xcb_window_t(window)) return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr);
        // Reaching a child of the root sets the parent to 0, which ends the climb with false.
        const xcb_window_t parent = tree && tree->parent != tree->root ? tree->parent : 0;
        std::free(tree);
        w = parent;
    }
    return false;
}

// Climbs to the ancestor directly below the root, which for a managed window is the window
// manager's frame, or the window itself if it has none. Gives 0 when a window on the way is gone
// or when asked about the root.
qint64 XDesktop::topLevelOf(qint64 window) {
    if (!connection_) return 0;
    auto w = xcb_window_t(window);
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr);
        if (!tree) return 0;
        const bool atRoot = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot) return w;
        if (parent == XCB_WINDOW_NONE) return 0;
        w = parent;
    }
}

// The children of the root from bottom to top, the order in which X lists them.
std::vector<qint64> XDesktop::stacking() {
    std::vector<qint64> order;
    if (!connection_) return order;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, rootOf(connection_)), nullptr)) {
        const xcb_window_t* ids = xcb_query_tree_children(tree);
        order.assign(ids, ids + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

// Only children of the root appear in stacking(), so both windows are first traced to their top
// level. In the order 5, 9, 7 window 7 is above 9. Two windows with the same top level give false,
// as does one that disappeared between the questions.
bool XDesktop::stackedAbove(qint64 window, qint64 other) {
    const qint64 top = topLevelOf(window), otherTop = topLevelOf(other);
    const std::vector<qint64> order = stacking();
    const auto at = [&](qint64 w) { return std::find(order.begin(), order.end(), w); };
    return top && otherTop && at(top) != order.end() && at(otherTop) != order.end() && at(top) > at(otherTop);
}

// Types only after the focus has come to the window, because xdotool sends the keys to whatever
// holds the focus at that moment. False means that nothing was typed.
bool XDesktop::key(const QString& keys, qint64 window, int timeoutMs) {
    // No window has the id -1, so the first reading is logged, and after that just the changes.
    qint64 last = -1;
    const bool focused = QTest::qWaitFor([&] {
        const qint64 now = inputFocus();
        if (now != last) note(QStringLiteral("input focus: %1").arg(now));
        last = now;
        return focusIsIn(window);
    }, timeoutMs);
    if (!focused) {
        note(QStringLiteral("the input focus never came to window %1: %2 not typed").arg(window).arg(keys));
        return false;
    }
    xdotool({QStringLiteral("key"), keys});
    return true;
}

// The window manager keeps this property on the root, so it tells what openbox regards as active,
// which is a separate matter from the X input focus.
qint64 XDesktop::activeWindow() {
    return connection_ ? qint64(windowProperty(connection_, rootOf(connection_), "_NET_ACTIVE_WINDOW")) : 0;
}

bool XDesktop::waitForActiveWindow(qint64 window, int timeoutMs) {
    qint64 last = -1;
    const bool reached = QTest::qWaitFor([&] {
        const qint64 now = activeWindow();
        if (now != last) note(QStringLiteral("active window: %1").arg(now));
        last = now;
        return now == window;
    }, timeoutMs);
    if (!reached) note(QStringLiteral("window %1 did not become active").arg(window));
    return reached;
}

// xdotool passes the wish to the window manager, which may take a while to act on it, so the
// result comes from waiting for the property and not from xdotool.
bool XDesktop::activate(qint64 window, int timeoutMs) {
    xdotool({QStringLiteral("windowactivate"), QString::number(window)});
    return waitForActiveWindow(window, timeoutMs);
}

void XDesktop::note(const QString& line) { append(QStringLiteral("desktop"), line.toUtf8() + '\n'); }

void XDesktop::append(const QString& tag, const QByteArray& bytes) {
    // Seconds since the desktop was made, padded to eight characters: 12345 ms with the tag
    // openbox gives "[  12.345 openbox] ".
    const QByteArray prefix = QStringLiteral("[%1 %2] ").arg(double(clock_.elapsed()) / 1000.0, 8, 'f', 3).arg(tag).toUtf8();
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty()) log_ += prefix + line + '\n';
}

QString XDesktop::log() { return QString::fromUtf8(log_); }

void XDesktop::printLog() {
    std::fprintf(stderr, "---- the test's X desktop (%s) ----\n%s---- end of the desktop's log ----\n",
                 qPrintable(display_), log().toUtf8().constData());
}

// Starts p with env_ as it is now, ending an earlier run of it first. True means that the process
// exists, not that it is ready, so the callers wait for their own sign of that.
bool XDesktop::startClient(QProcess& p, const QString& program, const QStringList& args) {
    stop(p);
    p.setProcessEnvironment(env_);
    p.start(program, args);
    if (!p.waitForStarted(kStartLimitMs)) {
        note(QStringLiteral("%1 did not start: %2").arg(program, p.errorString()));
        return false;
    }
    note(QStringLiteral("%1 (pid %2) started on %3").arg(program).arg(p.processId()).arg(display_));
    return true;
}

// Asks the process to end (SIGTERM) and kills it after ten seconds. Waiting for the end also
// delivers the finished signal, through which capture() logs the exit.
void XDesktop::stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

} // namespace kv::test

#pragma once
// An X desktop of the test's own: Xvfb on a display no other test can hold, openbox and a tray
// (trayer), each started only once the one before it is ready and each waited on by what it
// does (the server answers a client of ours, the window manager manages the screen, the tray
// owns the tray selection), never by time. What every process it starts prints, and
// each step it takes, goes to one log, printed when the test fails (or always, with
// KV_DESKTOP_LOG set). xdotool drives the pointer and the keyboard; window queries go through a
// connection of our own.
//
//   XDesktop desktop;
//   if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
//   ASSERT_TRUE(desktop.start());
//   QProcess app;
//   desktop.launch(app, program, {});
#include "support/PrivateDBus.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QPoint>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace kv::test {

// A visible window with its frame on screen (as xdotool reports it).
struct XWindow {
    qint64 window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    QString name;

    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class XDesktop {
public:
    explicit XDesktop(QSize screen = QSize(1512, 982));
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Whether Xvfb is installed: the one reason a desktop test may skip.
    static bool available();

    // The server, a private session bus, the window manager and the tray, in that order; false (the
    // reason in the log) when one did not come up.
    bool start();
    // Each step on its own, for tests that want less than the whole desktop. The window manager and
    // the tray need the server; each returns once ready.
    bool startServer();
    bool startSessionBus();
    bool startWindowManager();
    // openbox as on a busy machine: pinned to one processor and niced, beside a busy process of ours
    // pinned there too, so that it takes its time over each window it maps and hands the focus to.
    // The busy process ends with the desktop (or with the test's process, however that ends).
    bool startSlowWindowManager();
    // trayer, in its theme's colour or, with `tint`, in that colour (0xRRGGBB). The tray keeps its
    // strip at the top right for itself (a strut: the screen's available area ends below it), unless
    // told, before it starts, to keep none (the area then holds the icons).
    bool startTray(std::optional<quint32> tint = std::nullopt);
    void stopTray();
    void setTrayKeepsItsStrip(bool keeps) { trayStrut_ = keeps; }
    // A compositor (xcompmgr), ready once it owns the compositing selection; needs the server.
    bool startCompositor();

    // ":<n>", the server's own display.
    const QString& display() const { return display_; }
    QSize screenSize() const { return screen_; }
    // What a program started on this desktop gets: DISPLAY, the bus, and whatever a test adds.
    QProcessEnvironment& env() { return env_; }
    qint64 serverPid() const { return server_.processId(); }
    qint64 sessionBusPid() const { return bus_.processId(); }

    // A temporary home for the application with its config, data and runtime folders, deep (as in a
    // checkout far down a tree), and the scenario the stand-in log tool replays; set in env(). The
    // folder that holds them.
    QString useHome(const TempDir& home, const QString& scenario);

    // Starts `program` on this desktop; what it prints goes to the log under its name. The desktop
    // ends it (if still running) before the tray, the window manager and the server.
    bool launch(QProcess& p, const QString& program, const QStringList& args = {});
    // Adds what `p` prints on its standard error to the log (for a child whose output a test reads).
    void logErrorsOf(QProcess& p, const QString& tag);
    // Runs a helper program on this desktop and gathers the "key=value" lines it prints (what it
    // prints on standard error goes to the log). A line "do=WORDS" asks for input or a look: "do=key
    // KEYS WINDOW" is sent here by key(), anything else `act` does; then the helper is answered with a
    // line ("ok", or "no-focus" for keys that found the focus elsewhere) so that it goes on only once
    // that is done.
    // Ends when the helper reports "done" or "error", exits, or `timeoutMs` has passed.
    using HelperRequest = std::function<void(const QStringList& words)>;
    std::map<QString, QString> runHelper(const QString& program, const QStringList& args,
                                         const HelperRequest& act = {}, int timeoutMs = 240000);

    // Runs xdotool on this desktop; its standard output.
    QString xdotool(const QStringList& args);
    // The visible windows of a process, with their frames on screen.
    std::vector<XWindow> windowsOf(qint64 pid);
    // The visible window of a process with that name.
    std::optional<XWindow> named(qint64 pid, const QString& name);
    // Where the top left of `window` is on screen now, as the server has it (the window manager may
    // still move a window after its program has shown it).
    std::optional<QPoint> originOf(qint64 window);
    // The client window under the pointer once it is moved to (x, y).
    qint64 windowAt(int x, int y);
    void click(int x, int y, int button = 1);
    // Types `keys` (xdotool's names) into `window` once the server's input focus is on it or on a
    // window inside it: the window manager may still be handing the focus over after the program has
    // seen its window activated, and keys sent before then go to another window. False, with nothing
    // typed, when the focus has not come there within `timeoutMs`.
    bool key(const QString& keys, qint64 window, int timeoutMs = 60000);
    // The window holding the server's input focus (0 for none, 1 for the pointer's root).
    qint64 inputFocus();
    // Whether the input focus is on `window` or on a window inside it.
    bool focusIsIn(qint64 window);

    // The window the window manager calls active (_NET_ACTIVE_WINDOW), 0 for none.
    qint64 activeWindow();
    // Waits until the active window is `window`; every value seen on the way goes to the log.
    bool waitForActiveWindow(qint64 window, int timeoutMs = 30000);
    // Asks the window manager to activate `window` and waits until it is.
    bool activate(qint64 window, int timeoutMs = 30000);
    // Whether the tray is up: trayer runs and owns the tray selection (it shows a window of its own
    // only once an icon docks).
    bool trayShown();
    // Whether `window` sits in the tray: its parent is a window of the tray's (the client that owns
    // the tray selection), as once the tray has embedded it.
    bool inTray(qint64 window);
    // The tray slot of a process: its one small window embedded in the tray, once it stays put
    // between two looks (until the tray has embedded it, the icon's window may sit anywhere and
    // clicks on it are lost). None when none settles within `timeoutMs`.
    std::optional<XWindow> traySlot(qint64 pid, int timeoutMs = 60000);
    // Clicks the middle of the tray slot of `pid` until `opened` holds, trying a few times (a click
    // that lands while the tray is still embedding the icon is lost); whether it came to hold.
    bool clickTraySlot(qint64 pid, const std::function<bool()>& opened, int attempts = 3);

    // The root window's child holding `window` (its frame, where the window manager frames it); 0 when
    // there is none.
    qint64 topLevelOf(qint64 window);
    // The root window's children, bottom first, as the server stacks them now.
    std::vector<qint64> stacking();
    // Whether the top-level holding `window` lies above the one holding `other`.
    bool stackedAbove(qint64 window, qint64 other);

    // What `window` shows now, as the server has it (a 24-bit true-colour screen).
    QImage grab(qint64 window);

    // The log: each step and everything the desktop's processes printed.
    void note(const QString& line);
    QString log();
    void printLog();

private:
    bool startServerOnce(int attempt);
    bool startTrayOnce(std::optional<quint32> tint);
    bool ownsSelection(const char* selection);
    bool windowManagerReady();
    bool windowManagerFrames();
    void stopServer();
    void capture(QProcess& p, const QString& tag, bool errorsOnly);
    void append(const QString& tag, const QByteArray& bytes);
    // Starts a client of the desktop's X server afresh (the window manager, the tray, the compositor)
    // in the desktop's environment; false, with a note, when it does not start.
    bool startClient(QProcess& p, const QString& program, const QStringList& args);
    static void stop(QProcess& p);

    QSize screen_;
    QProcess server_, windowManager_, tray_, compositor_, busy_;
    QStringList windowManagerCommand_{QStringLiteral("openbox")};
    bool trayStrut_ = true;
    xcb_connection_t* connection_ = nullptr;
    PrivateDBus bus_;
    QString display_;
    QProcessEnvironment env_;
    QList<QPointer<QProcess>> launched_;
    QByteArray log_;
    QElapsedTimer clock_;
};

} // namespace kv::test

#pragma once
// The application's delegate as the desktop helpers run it: the system's own parts on the X display
// they are given, without the signal handlers (the test ends a helper, not a signal), and the steps
// every helper starts with (launch it, open one of its windows and wait for it).
#include "HelperLines.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "shell/AppDelegate.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace kv::helper {

// `logTool`, where given, is the sensor feed's tool (the stand-in, to replay a feed of the helper's).
inline AppDelegate::Parts desktopParts(const QString& logTool = {}) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) fail("not on X11");
    AppDelegate::Parts parts = logTool.isEmpty() ? AppDelegate::Parts::system() : AppDelegate::Parts::system(logTool);
    parts.catchSignals = false;
    return parts;
}

// Has the sensor feed (the stand-in log tool) replay `lines`, from a file in the home ($HOME). Call
// before the delegate is built.
inline void replayFeed(const QStringList& lines) {
    const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/feed.scenario");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) fail("no scenario file");
    f.write(lines.join(u'\n').toUtf8() + '\n');
    qputenv("KESTRAVINE_LOG_SCENARIO", path.toLocal8Bit());
}

// Launches `delegate` as the application does, and lets the event loop take what that queued.
inline void launch(AppDelegate& delegate) {
    delegate.applicationDidFinishLaunching();
    QCoreApplication::processEvents();
}

// The folder for pictures of the screen: the helper's argument, else the temporary folder.
inline QString screensFolder(int argc, char** argv) {
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
}

// Waits until the controller's panel is active and has come to rest; the panel.
inline GlassPanel* awaitPanel(GlassPanelController* controller) {
    GlassPanel* panel = controller->panel();
    if (!QTest::qWaitForWindowActive(panel, 60000)) fail("the panel never became active");
    if (!QTest::qWaitFor([&] { return !controller->isSliding(); }, 60000)) fail("the panel never came to rest");
    return panel;
}

// Shows the main panel and waits until it is active and at rest; the panel.
inline GlassPanel* openMain(AppDelegate& delegate) {
    delegate.showMain();
    return awaitPanel(delegate.mainPanel());
}

// Opens the settings panel and waits until it is active and at rest; the panel.
inline GlassPanel* openSettings(AppDelegate& delegate) {
    delegate.toggleSettings();
    return awaitPanel(delegate.settingsPanel());
}

// Shows the History window and waits until it is active; the window.
inline QWidget* openHistory(AppDelegate& delegate) {
    delegate.showHistory();
    QWidget* window = delegate.historyWindow();
    if (!QTest::qWaitForWindowActive(window, 60000)) fail("the History window never became active");
    return window;
}

// The `T` inside `w`; the helper fails with `missing` when there is none.
template <typename T>
T* childOf(const QWidget* w, const char* missing) {
    T* child = w->findChild<T*>();
    if (!child) fail(missing);
    return child;
}

} // namespace kv::helper

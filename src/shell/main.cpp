// Kestravine: a menu-bar privacy monitor.
#include "kit/DesktopAppearance.h"
#include "kit/Motion.h"
#include "platform/DataFolders.h"
#include "platform/ExecutableFolder.h"
#include "platform/linux/PortalDesktopSettings.h"
#include "platform/linux/X11Platform.h"
#include "shell/AppDelegate.h"
#include "shell/AppFiles.h"
#include "shell/SingleInstance.h"
#include "updater/RelaunchMark.h"
#include "updater/UpdateLeftovers.h"

#include <QApplication>
#include <QTimer>

#include <optional>
#include <sys/stat.h>

// The sensor feed's tool, found beside the executable: the platform's own kestravine-log, or for the
// demo build the stand-in in tools/ below the build folder.
#ifndef KV_APP_LOG_TOOL
#define KV_APP_LOG_TOOL KV_LOG_TOOL
#endif

int main(int argc, char** argv) {
    ::umask(077);
    // Taken before anything starts a child: only this process tells the swap that it runs.
    kv::RelaunchMark started = kv::RelaunchMark::take();
    kv::preferX11Platform();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestravine"));
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per history, before anything reads or writes it: a second launch shows the running
    // one's main panel and leaves.
    kv::SingleInstance instance(kv::dataFolder(), kv::runtimeFolder(), kv::atomicallyWrittenFiles());
    if (const std::optional<int> leave = instance.claim()) return *leave;
    kv::ReopenChannel& reopen = instance.channel();

    kv::UpdateLeftovers::sweepAtStart(); // what an interrupted update left behind

    kv::PortalDesktopSettings desktop;
    kv::followDesktopAppearance(desktop);
    kv::followDesktopMotion(desktop);

    auto delegate = std::make_unique<kv::AppDelegate>(kv::AppDelegate::Parts::system(kv::besideExecutable(QStringLiteral(KV_APP_LOG_TOOL))));
    reopen.onReopen = [d = delegate.get()] { d->applicationShouldHandleReopen(); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), &kv::AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, delegate.get(), [d = delegate.get(), &started] {
        d->applicationDidFinishLaunching();
        started.signal(); // an update that started this application keeps it now
    });

    app.exec();
    reopen.onReopen = nullptr;
    delegate.reset();
    return 0;
}

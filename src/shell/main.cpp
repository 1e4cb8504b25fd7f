// Kestravine: a menu-bar privacy monitor.
#include "kit/DesktopAppearance.h"
#include "kit/Motion.h"
#include "platform/DataFolders.h"
#include "platform/linux/PortalDesktopSettings.h"
#include "platform/linux/X11Platform.h"
#include "shell/AppDelegate.h"
#include "shell/AppFiles.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QTimer>

#include <optional>
#include <sys/stat.h>

// The demo build runs the stand-in sensor feed from tools/ instead of the system's log tool.
#ifndef KV_APP_LOG_TOOL
#define KV_APP_LOG_TOOL KV_LOG_TOOL
#endif

int main(int argc, char** argv) {
    ::umask(077);
    kv::preferX11Platform();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestravine"));
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per history, before anything reads or writes it: a second launch shows the running
    // one's main panel and leaves.
    kv::SingleInstance instance(kv::dataFolder(), kv::runtimeFolder(), kv::atomicallyWrittenFiles());
    if (const std::optional<int> leave = instance.claim()) return *leave;
    kv::ReopenChannel& reopen = instance.channel();

    kv::PortalDesktopSettings desktop;
    kv::followDesktopAppearance(desktop);
    kv::followDesktopMotion(desktop);

    auto delegate = std::make_unique<kv::AppDelegate>(kv::AppDelegate::Parts::system(QStringLiteral(KV_APP_LOG_TOOL)));
    reopen.onReopen = [d = delegate.get()] { d->applicationShouldHandleReopen(); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), &kv::AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, delegate.get(), &kv::AppDelegate::applicationDidFinishLaunching);

    app.exec();
    reopen.onReopen = nullptr;
    delegate.reset();
    return 0;
}

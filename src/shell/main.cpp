// Kestravine: a menu-bar privacy monitor.
#include "core/AppModel.h"
#include "kit/DesktopAppearance.h"
#include "kit/Motion.h"
#include "platform/DataFolders.h"
#include "platform/ExecutableFolder.h"
#include "platform/linux/AdoptedChildren.h"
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
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

// The sensor feed's tool, found beside the executable: the platform's own kestravine-log, or for the
// demo build the stand-in in tools/ below the build folder.
#ifndef KV_APP_LOG_TOOL
#define KV_APP_LOG_TOOL KV_LOG_TOOL
#endif

namespace {

// A long-running desktop process may use every descriptor the system allows it, not just the few
// the default soft limit gives.
void raiseOpenFilesLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// How long what the application was handed has to end at quit before it is killed.
constexpr kv::Micros kAdoptedGrace = kv::seconds(2);
constexpr std::chrono::seconds kAdopteesReapEvery{30};

} // namespace

int main(int argc, char** argv) {
    ::umask(077);
    // Taken before anything starts a child: only this process tells the swap that it runs.
    kv::RelaunchMark started = kv::RelaunchMark::take();
    const QString rolledBack = kv::RelaunchMark::takeRolledBackVersion();
    raiseOpenFilesLimit();
    kv::becomeChildReaper();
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
    // A launch from now on waits for this one to end rather than for an answer. What runs now was
    // started or handed over on purpose; what the quit hands over (helpers of the ending feed) is not.
    std::set<pid_t> ownChildren;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&instance, &ownChildren] {
        instance.quitting();
        for (const kv::ChildProcess& c : kv::childProcesses()) ownChildren.insert(c.pid);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), &kv::AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, delegate.get(), [d = delegate.get(), &started, rolledBack] {
        d->applicationDidFinishLaunching();
        started.signal(); // an update that started this application keeps it now
        // Put back by an update whose version could not start: the settings say so.
        if (!rolledBack.isEmpty()) d->model().updates().noteRolledBack(rolledBack);
    });
    // Start-up (the history loaded) is done on the loop's first turn: reopen requests are answered.
    QTimer::singleShot(0, &app, [&instance] { instance.started(); });

    // Helpers handed to this process that have ended since are reaped now and then.
    QTimer adopteesReaper;
    QObject::connect(&adopteesReaper, &QTimer::timeout, [] { kv::reapEndedAdoptees(); });
    adopteesReaper.start(kAdopteesReapEvery);

    app.exec();
    reopen.onReopen = nullptr;
    delegate.reset();
    kv::endAdoptedChildren(ownChildren, kAdoptedGrace);
    return 0;
}

// Runs the application's delegate on the X display it is given (a window manager and a tray running
// there) with the floating pill and an alert card up and held there, and asks the test to raise other
// windows over them in turn. Each request names the pill's and the cards' windows first and is
// answered once the test has looked:
//   do=under-panel PILL CARDS PANEL   the main panel (window PANEL) is open
//   do=raise PILL CARDS               no panel is open
//   do=fullscreen PILL CARDS          no panel is open
//   do=panel-closed PILL CARDS        the main panel has opened and closed again
// Reports "done=1" at the end. The argument is the stand-in log tool, which replays the helper's own
// feed (a use that starts once the helper makes the file "stacking-go" in the home, $HOME).
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "shell/AlertQueue.h"
#include "shell/AppDelegate.h"
#include "shell/OverlayPanel.h"
#include "../../support/IdleScheduler.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QUuid>

using namespace kv;
using namespace kv::helper;

namespace {

// The system's clock with the uptime held where it was at start: the pill's time never runs out.
class HeldUptime final : public Clock {
public:
    Date now() const override { return Clock::system().now(); }
    Uptime uptime() const override { return held_; }

private:
    const Uptime held_ = Clock::system().uptime();
};

} // namespace

int main(int argc, char** argv) {
    const QString home = qEnvironmentVariable("HOME");
    replayFeed({QStringLiteral("@await-file stacking-go"),
                QStringLiteral(R"({"eventMessage":"Active activity attributions changed to [\"mic:com.example.Talk\"]","processID":401})"),
                QStringLiteral("@wait")});
    QApplication app(argc, argv);
    if (argc < 2) fail("no log tool given");
    HeldUptime held;
    // Timers that never fire: the model never looks at the pill's time again, and so never shows it
    // afresh (which would raise it) while the test looks.
    test::IdleScheduler still;
    AppDelegate::Parts parts = desktopParts(QString::fromLocal8Bit(argv[1]));
    parts.modelParts = [made = parts.modelParts, &held, &still](DefaultsStore& defaults) {
        AppModel::Parts p = made(defaults);
        p.clock = &held;
        p.scheduler = &still;
        return p;
    };
    AppDelegate delegate(std::move(parts));
    launch(delegate);
    delegate.settings().setFloatingPill(true);

    QFile go(home + QStringLiteral("/stacking-go"));
    (void)go.open(QIODevice::WriteOnly);
    SensorAlert card;
    card.id = QUuid::createUuid();
    card.date = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    card.captureKind = CaptureFile::Kind::screenshot;
    delegate.alerts().push(card);
    delegate.alerts().hover(card.id, true); // held as under a resting pointer
    const auto shown = [&] { return viewable(delegate.pill()) && viewable(delegate.alertPanel()); };
    if (!QTest::qWaitFor(shown, 60000)) fail("the pill and the card did not show");
    const QString overlays = QStringLiteral("%1 %2").arg(delegate.pill()->winId()).arg(delegate.alertPanel()->winId());
    const auto askAbout = [&](const QString& what, const QString& more = {}) {
        if (!shown()) fail("the pill or the card went");
        syncWithServer();
        ask(what + u' ' + overlays + (more.isEmpty() ? QString() : u' ' + more));
    };

    GlassPanel* panel = openMain(delegate);
    askAbout(QStringLiteral("under-panel"), QString::number(panel->winId()));
    if (!panel->isVisible()) fail("the main panel closed while other windows were raised");
    delegate.closePanels();
    if (!QTest::qWaitFor([&] { return !panel->isVisible(); }, 30000)) fail("the main panel did not close");
    askAbout(QStringLiteral("raise"));
    askAbout(QStringLiteral("fullscreen"));

    panel = openMain(delegate);
    delegate.closePanels();
    if (!QTest::qWaitFor([&] { return !panel->isVisible(); }, 30000)) fail("the main panel did not close");
    askAbout(QStringLiteral("panel-closed"));
    report("done", 1);
    return 0;
}

// Runs the application's delegate on the X display it is given (a window manager and a tray running
// there), opens the main panel and walks it with the real keyboard (typed by the test once the panel has the input focus):
// Tab until the Away mode switch has the focus, looking on screen at each stop for the focus ring
// around the focused control, then Space on the switch. Each key goes once the X server's input
// focus is on the panel. Reports in "key=value" lines:
//   stops        how many Tabs it took
//   unringed     the controls that had the focus without a ring on screen (comma separated), the
//                panel itself among them when it is a stop
//   away.before / away.after   the Away mode setting around the Space
// The screens folder for the picture of the switch with its ring is the argument.
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "RingOnScreen.h"
#include "kit/FocusRing.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/GlassToggle.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>


using namespace kv;
using namespace kv::helper;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString screens = screensFolder(argc, argv);

    AppDelegate delegate(desktopParts());
    launch(delegate);

    GlassPanel* panel = openMain(delegate);

    QStringList unringed;
    int stops = 0;
    QWidget* focused = QApplication::focusWidget();
    VellinToggle* away = nullptr;
    while (!away && stops < 40) {
        askKey(QStringLiteral("Tab"), panel);
        ++stops;
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != focused; }, 5000)) fail("Tab moved nothing");
        focused = QApplication::focusWidget();
        if (!focused || focused->window() != panel) fail("Tab left the panel");
        const bool ringed = focused != panel && QTest::qWaitFor([&] { return ringOnScreen(focused) > 10; }, 3000);
        if (!ringed) unringed << QString::fromLatin1(focused->metaObject()->className());
        if (auto* toggle = qobject_cast<VellinToggle*>(focused); toggle && toggle->title() == QStringLiteral("Away mode"))
            away = toggle;
    }
    if (!away) fail("Tab never reached the Away mode switch");
    report("stops", QString::number(stops));
    report("unringed", unringed.join(u','));
    const QRect area = QRect(away->mapTo(panel, QPoint(0, 0)), away->size()).adjusted(-24, -12, 24, 12);
    panel->screen()->grabWindow(panel->winId(), area.x(), area.y(), area.width(), area.height())
        .save(screens + QStringLiteral("/e2e-away-switch-focused.png"));

    const bool before = delegate.settings().awayMode();
    report("away.before", QString::number(before));
    askKey(QStringLiteral("space"), panel);
    (void)QTest::qWaitFor([&] { return delegate.settings().awayMode() != before; }, 5000);
    report("away.after", QString::number(delegate.settings().awayMode()));
    report("done", QStringLiteral("1"));
    return 0;
}

// Runs the application's delegate on the X display it is given, with assistive technology on, and
// shows each of its switches in turn: the main panel, then each section of the settings panel. At
// each step it reports the switches on screen with their states and asks the test to read what a
// screen reader hears ("do=read STEP"); then it flips every one of them and asks again, and flips
// them back. Reports in "key=value" lines:
//   expect.STEP   the switches shown at STEP, "title:1" or "title:0", separated by "|"
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "kit/GlassToggle.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsView.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QTest>

using namespace kv;
using namespace kv::helper;

namespace {

QList<VellinToggle*> shownSwitches(QWidget* panel) {
    QList<VellinToggle*> shown;
    for (VellinToggle* t : panel->findChildren<VellinToggle*>())
        if (t->isVisible()) shown << t;
    return shown;
}

// Reports the switches at `step` and asks for a reading, once as they stand and once with each of them
// flipped (a switch may show or hide others: each reading lists those on screen then).
void readBothWays(QWidget* panel, const QString& step) {
    const QList<VellinToggle*> switches = shownSwitches(panel);
    if (switches.isEmpty()) fail("no switch on screen");
    for (const char* way : {"a", "b"}) {
        QStringList expected;
        for (VellinToggle* t : shownSwitches(panel)) expected << t->title() + u':' + QString::number(t->isOn());
        const QString name = step + u'.' + QLatin1String(way);
        report(qPrintable(QStringLiteral("expect.") + name), expected.join(u'|'));
        ask(QStringLiteral("read ") + name);
        for (VellinToggle* t : switches) t->toggle();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppDelegate delegate(desktopParts());
    launch(delegate);

    readBothWays(openMain(delegate), QStringLiteral("main"));

    GlassPanel* panel = openSettings(delegate);
    auto* view = childOf<SettingsView>(panel, "no settings view");
    for (SettingsSection section : kAllSettingsSections) {
        view->state().setSection(section);
        QCoreApplication::processEvents();
        readBothWays(panel, title(section));
    }
    report("done", 1);
    return 0;
}

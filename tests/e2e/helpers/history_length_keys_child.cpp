// Runs the application's delegate on the X display it is given (a window manager running there) over
// a history and a settings file the test laid out (the file cannot be read, so the history is kept
// whole), opens the settings panel on General and works the "Keep history" picker with the real
// keyboard, asking the test for each key ("do=key NAME") only once the X server's input focus is on
// the panel. Reports in "key=value" lines:
//   held                 the history is kept whole as the panel opens
//   notice.before        the settings-file notice at the top of the section then
//   tabs                 Tabs from where the panel put its focus to the picker
//   K.ringed / K.days / K.held / K.kept   after the key K (Right, Down, Right again as "choose.ring",
//                        then space as "choose"): the segment the ring is on (-1: none), the history
//                        length, whether the history is still kept whole, and the ages of the test's
//                        uses still in the history (comma separated)
//   ring.onScreen        the ring's pixels on screen around the picker while a length is ringed
//   notice.after / holdNotice.after   the settings-file notice, and whether the notice under the
//                        picker shows, once a length is chosen
// After the stray keys it writes the history and asks the test to read the file ("do=history"); at
// the end it quits as the application does, which writes the history and the settings. The screens
// folder for a picture of the ringed picker is the argument.
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "RingOnScreen.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "kit/GlassPanel.h"
#include "kit/GlassSegmentedPicker.h"
#include "settings/GeneralTab.h"
#include "settings/WrappingText.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsView.h"
#include "settings/SettingsViewState.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <QUuid>

#include <algorithm>

using namespace kv;
using namespace kv::helper;

namespace {

// The test's uses are named by their age in days (the last digits of their identifiers).
QString keptAges(EventStore& store) {
    QStringList ages;
    for (const WatchEvent& e : store.events()) {
        const QString id = e.id.toString(QUuid::WithoutBraces);
        if (id.startsWith(QLatin1String("00000000-0000-4000-8000-"))) ages << QString::number(id.right(3).toInt());
    }
    std::sort(ages.begin(), ages.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return ages.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString screens = screensFolder(argc, argv);

    AppDelegate delegate(desktopParts());
    launch(delegate);
    AppSettings& settings = delegate.settings();
    EventStore& store = delegate.store();
    report("held", settings.pruneHeld());

    GlassPanel* panel = openSettings(delegate);
    auto* view = childOf<SettingsView>(panel, "no settings view");
    view->state().setSection(SettingsSection::general);
    GeneralTab* tab = nullptr;
    if (!QTest::qWaitFor([&] { return (tab = view->sectionBody()->findChild<GeneralTab*>()) && tab->isVisible(); }, 60000))
        fail("the General section never showed");
    GlassSegmentedPickerBase* picker = tab->historyPicker();
    const auto fileNotice = [&] {
        const auto* notice = view->sectionBody()->findChild<QLabel*>(QStringLiteral("settingsFileNotice"));
        return notice && notice->isVisible() ? notice->text() : QString();
    };
    report("notice.before", fileNotice());

    // Tab to the picker.
    int tabs = 0;
    while (QApplication::focusWidget() != picker && tabs < 60) {
        QWidget* focused = QApplication::focusWidget();
        askKey(QStringLiteral("Tab"), panel);
        ++tabs;
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != focused; }, 30000)) fail("Tab moved nothing");
    }
    if (QApplication::focusWidget() != picker) fail("Tab never reached the picker");
    report("tabs", tabs);

    // Each key, once it has arrived: the ring moved, or a length was chosen.
    const auto press = [&](const char* name, const char* key) {
        const int ringed = picker->ringedIndex();
        askKey(QLatin1String(key), panel);
        (void)QTest::qWaitFor([&] { return picker->ringedIndex() != ringed || !settings.pruneHeld(); }, 30000);
        const std::string prefix(name);
        report((prefix + ".ringed").c_str(), picker->ringedIndex());
        report((prefix + ".days").c_str(), long(settings.historyDays()));
        report((prefix + ".held").c_str(), settings.pruneHeld());
        report((prefix + ".kept").c_str(), keptAges(store));
    };
    press("Right", "Right");
    press("Down", "Down");
    int ring = 0;
    (void)QTest::qWaitFor([&] { return (ring = ringOnScreen(picker)) > 20; }, 10000);
    report("ring.onScreen", ring);
    panel->screen()->grabWindow(panel->winId()).save(screens + QStringLiteral("/e2e-history-length-ringed.png"));
    store.flush(true);
    ask(QStringLiteral("history"));

    // Now a deliberate choice: the ring on the next length, and Space.
    press("choose.ring", "Right");
    press("choose", "space");
    report("notice.after", fileNotice());
    report("holdNotice.after", tab->historyHoldNotice()->isVisible());

    delegate.applicationWillTerminate();
    report("done", 1);
    return 0;
}

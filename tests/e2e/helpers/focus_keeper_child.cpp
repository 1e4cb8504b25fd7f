// Runs the application's delegate on the X display it is given and, with the real keyboard, presses
// controls that hide, are disabled or open a sheet or a dialog, reporting where the keyboard focus
// went ("key=value" lines). A place is named "<part>:<control>", the part being "tabs", "content" or
// "dock" in the settings panel and "bar" inside its update strip; the control by its text or name.
//   dismiss.focus / dismiss.ring   after Space on the rolled-back notice's dismiss button (the defaults
//                       hold a rolled-back version), and whether the focus shows its ring
//   check.path         every place the focus went from Space on "Check Now" until the check ended
//   check.focus / check.ring       where it is then
//   sheet.escape.focus / sheet.cancel.focus (and .ring)   after the reset sheet, opened by Space on
//                       "Reset Alerts…", closes by Escape, and by Space on its Cancel
//   quit.focus / quit.rings        after a click on a live row's "Ask to Quit" in the main panel: the
//                       focus, and the controls showing a ring
//   refresh.path / refresh.focus / refresh.ring   the inspector's Refresh pressed by Space
//   chooser.focus / chooser.ring   after the inspector's file chooser, opened by Space, closes by Escape
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "inspector/ConnectionsView.h"
#include "inspector/FileHoldersView.h"
#include "kit/FocusRing.h"
#include "kit/NotchDockBar.h"
#include "settings/SettingsView.h"
#include "settings/SettingsViewState.h"
#include "settings/UpdatesBar.h"
#include "shell/AppDelegate.h"
#include "updater/UpdateManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace kv;
using namespace kv::helper;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("none");
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) return b->text();
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    return QString::fromLatin1(w->metaObject()->className());
}

// Presses Tab in `window` until `target` has the focus.
void tabTo(QWidget* target, QWidget* window) {
    for (int stops = 0; stops < 80 && QApplication::focusWidget() != target; ++stops) {
        QWidget* before = QApplication::focusWidget();
        askKey(QStringLiteral("Tab"), window);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 30000)) fail("Tab moved nothing");
    }
    if (QApplication::focusWidget() != target) fail(qPrintable(QStringLiteral("Tab never reached ") + nameOf(target)));
}

// Every place the focus goes while it is recorded.
struct FocusPath {
    explicit FocusPath(std::function<QString(const QWidget*)> place) : place_(std::move(place)) {
        connection_ = QObject::connect(qApp, &QApplication::focusChanged, qApp, [this](QWidget*, QWidget* now) { path_ << place_(now); });
    }
    ~FocusPath() { QObject::disconnect(connection_); }
    QString path() const { return path_.join(u','); }

private:
    std::function<QString(const QWidget*)> place_;
    QStringList path_;
    QMetaObject::Connection connection_;
};

void reportFocus(const QString& key, const std::function<QString(const QWidget*)>& place) {
    settle();
    QWidget* focus = QApplication::focusWidget();
    report(qPrintable(key + QStringLiteral(".focus")), place(focus));
    report(qPrintable(key + QStringLiteral(".ring")), focus && FocusRing::shows(focus));
}

QAbstractButton* buttonIn(const QWidget* area, const QString& text) {
    for (QAbstractButton* b : area->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == text) return b;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // The feed: an app keeps the microphone in use, so the main panel shows its live row.
    const QString feed = qEnvironmentVariable("HOME") + QStringLiteral("/in-use.scenario");
    QFile scenario(feed);
    if (!scenario.open(QIODevice::WriteOnly)) fail("no scenario file");
    scenario.write(R"({"eventMessage":"Active activity attributions changed to [\"mic:com.example.Recorder\"]","processID":401})" "\n@wait\n");
    scenario.close();
    qputenv("KESTRAVINE_LOG_SCENARIO", feed.toLocal8Bit());
    QApplication app(argc, argv);
    // The argument: the stand-in log tool, whose feed keeps an app in use (a live row in the main panel).
    AppDelegate::Parts parts = desktopParts(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    // An update that could not start: the strip shows the notice and its dismiss button.
    parts.defaults->setValue(UpdateManager::kRolledBackKey, QStringLiteral("99.0"));
    AppDelegate delegate(std::move(parts));
    launch(delegate);

    // 1. The settings panel's General section.
    GlassPanel* panel = openSettings(delegate);
    awaitInputFocus(panel);
    auto* view = childOf<SettingsView>(panel, "no settings view");
    view->state().setSection(SettingsSection::general);
    settle();
    auto* bar = childOf<UpdatesBar>(panel, "no update strip");
    const auto place = [&](const QWidget* w) -> QString {
        if (!w) return QStringLiteral("none");
        if (w->window() != panel) return QStringLiteral("elsewhere:") + nameOf(w);
        if (bar->isAncestorOf(w)) return QStringLiteral("bar:") + nameOf(w);
        if (view->sectionArea()->isAncestorOf(w)) return QStringLiteral("content:") + nameOf(w);
        if (view->footer()->isAncestorOf(w)) return QStringLiteral("dock:") + nameOf(w);
        return QStringLiteral("tabs:") + nameOf(w);
    };

    // The rolled-back notice dismissed.
    QAbstractButton* dismiss = bar->dismissButton();
    if (!QTest::qWaitFor([&] { return dismiss->isVisible(); }, 30000)) fail("no rolled-back notice");
    tabTo(dismiss, panel);
    askKey(QStringLiteral("space"), panel);
    if (!QTest::qWaitFor([&] { return !dismiss->isVisible(); }, 30000)) fail("the notice stayed");
    reportFocus(QStringLiteral("dismiss"), place);

    // "Check Now", through the check and back.
    if (!QTest::qWaitFor([&] { return bar->control() == UpdateControl::checkNow; }, 60000)) fail("no Check Now");
    {
        QWidget* checkNow = bar->controlWidget();
        tabTo(checkNow, panel);
        FocusPath path(place);
        askKey(QStringLiteral("space"), panel);
        if (!QTest::qWaitFor([&] { return !checkNow->isVisible(); }, 30000)) fail("Check Now stayed");
        if (!QTest::qWaitFor([&] { return bar->control() != UpdateControl::spinner; }, 120000)) fail("the check never ended");
        settle();
        report("check.path", path.path());
        reportFocus(QStringLiteral("check"), place);
    }

    // The reset sheet, closed by Escape and by its Cancel.
    QAbstractButton* resetAlerts = nullptr;
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().startsWith(QStringLiteral("Reset Alerts"))) resetAlerts = b;
    if (!resetAlerts) fail("no Reset Alerts button");
    for (const char* way : {"escape", "cancel"}) {
        tabTo(resetAlerts, panel);
        askKey(QStringLiteral("space"), panel);
        if (!QTest::qWaitFor([&] { return view->state().confirmReset(); }, 30000)) fail("the reset sheet did not show");
        settle();
        if (QLatin1String(way) == QLatin1String("escape")) {
            askKey(QStringLiteral("Escape"), panel);
        } else {
            QAbstractButton* cancel = nullptr;
            if (!QTest::qWaitFor([&] { return (cancel = buttonIn(view, QStringLiteral("Cancel"))) != nullptr; }, 30000))
                fail("no Cancel on the sheet");
            tabTo(cancel, panel);
            askKey(QStringLiteral("space"), panel);
        }
        if (!QTest::qWaitFor([&] { return !view->state().confirmReset(); }, 30000)) fail("the reset sheet stayed");
        reportFocus(QStringLiteral("sheet.%1").arg(QLatin1String(way)), place);
    }
    askKey(QStringLiteral("Escape"), panel);
    if (!QTest::qWaitFor([&] { return !delegate.settingsPanel()->isShown(); }, 30000)) fail("Escape did not close the settings");

    // 2. The main panel: a live row's "Ask to Quit" clicked.
    GlassPanel* main = openMain(delegate);
    QAbstractButton* quit = nullptr;
    if (!QTest::qWaitFor([&] { return (quit = buttonIn(main, QStringLiteral("Ask to Quit"))) != nullptr; }, 60000))
        fail("no live row to ask to quit");
    askClick(quit);
    if (!QTest::qWaitFor([&] { return !quit->isEnabled(); }, 30000)) fail("the click did not ask");
    settle();
    QStringList rings;
    for (QWidget* w : main->findChildren<QWidget*>())
        if (FocusRing::shows(w)) rings << nameOf(w);
    report("quit.focus", nameOf(QApplication::focusWidget()));
    report("quit.rings", rings.join(u','));
    delegate.closePanels();

    // 3. The Activity Inspector: Refresh, then the file chooser.
    delegate.showConnections();
    QWidget* inspector = delegate.connectionsWindow();
    if (!inspector || !QTest::qWaitForWindowActive(inspector, 60000)) fail("the inspector never became active");
    awaitInputFocus(inspector);
    auto* tabs = childOf<QTabWidget>(inspector, "no inspector tabs");
    auto* connections = childOf<ConnectionsView>(inspector, "no connections view");
    auto* files = childOf<FileHoldersView>(inspector, "no open files view");
    const auto inInspector = [&](const QWidget* w) -> QString {
        if (!w) return QStringLiteral("none");
        if (w == static_cast<const QWidget*>(tabs->tabBar())) return QStringLiteral("tabs");
        return nameOf(w);
    };
    if (!QTest::qWaitFor([&] { return !connections->refreshing(); }, 60000)) fail("the first read never ended");
    {
        QAbstractButton* refresh = buttonIn(connections, QStringLiteral("Refresh"));
        if (!refresh) fail("no Refresh");
        tabTo(refresh, inspector);
        FocusPath path(inInspector);
        askKey(QStringLiteral("space"), inspector);
        if (!QTest::qWaitFor([&] { return connections->refreshing() || !path.path().isEmpty(); }, 10000)) {
            // The read may have come and gone between two looks.
        }
        if (!QTest::qWaitFor([&] { return !connections->refreshing() && refresh->isEnabled(); }, 60000))
            fail("the read never ended");
        settle();
        report("refresh.path", path.path());
        reportFocus(QStringLiteral("refresh"), inInspector);
    }
    {
        tabs->setCurrentWidget(files);
        settle();
        QAbstractButton* choose = buttonIn(files, QStringLiteral("Choose File or Folder…"));
        if (!choose) fail("no chooser button");
        tabTo(choose, inspector);
        // The dialog runs its own event loop inside the key's handling: it is closed from there.
        bool closed = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            watch.stop();
            awaitInputFocus(dialog);
            askKey(QStringLiteral("Escape"), dialog);
            closed = QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000);
        });
        watch.start(20);
        askKey(QStringLiteral("space"), inspector);
        if (!QTest::qWaitFor([&] { return closed; }, 60000)) fail("the chooser did not close");
        if (!QTest::qWaitForWindowActive(inspector, 60000)) fail("the inspector was not active again");
        awaitInputFocus(inspector);
        reportFocus(QStringLiteral("chooser"), inInspector);
    }
    report("done", 1);
    return 0;
}

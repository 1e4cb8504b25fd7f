// Runs the application's delegate on the X display it is given and walks its windows with the real
// keyboard (xdotool, each key once the X server's input focus is on the window), looking on screen
// at each stop for the focus ring. Reports in "key=value" lines:
//   settings.order      the parts of the settings panel a lap of Tab goes through, in turn, starting
//                       at the tabs ("tabs,content,dock"), in the General section
//   settings.unringed   stops without a ring on screen (the panel or the section area among them
//                       when they are stops)
//   settings.opened.order / settings.opened.unringed   the same in the section the panel opens on
//   main.stops / main.unringed   a lap of Tab through the main panel: its stops, and those without a
//                       ring on screen (the panel itself among them when it is a stop)
//   mouse.focus / mouse.shows / mouse.ring   after a click on the main panel's Settings button opens
//                       the settings panel again: where its focus is, whether that control shows its
//                       ring, and the ring's pixels on screen
//   network.order / files.order   a lap of Tab in the Activity Inspector's two tabs, from the search
//                       field and from the chooser button
//   network.unringed / files.unringed   their stops without a ring on screen
//   table.down          1 when Down in the connection table moved the current row by one, on its
//                       first cell
// A pair of TCP sockets of its own fills the connection table; a file it holds open, the open-file one.
// The screens folder for a picture of the inspector at each stop is the argument.
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "RingOnScreen.h"
#include "inspector/ConnectionsView.h"
#include "inspector/FileHoldersView.h"
#include "inspector/InspectorTableView.h"
#include "kit/FocusRing.h"
#include "kit/NotchDockBar.h"
#include "kit/Theme.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsTabBar.h"
#include "settings/SettingsView.h"
#include "settings/SettingsViewState.h"
#include "shell/AppDelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QScreen>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>

using namespace kv;
using namespace kv::helper;

namespace {

// Lets the window repaint and the X server take the new pixels.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    syncWithServer();
}

// Counts the paint events of every widget: a look at the screen waits until the widgets it looks at
// have painted since the focus moved (a loaded machine may take its time), then until the X server has
// the pixels.
class PaintCount final : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts_[watched];
        return false;
    }
    int of(const QWidget* w) const { return counts_.value(w); }

private:
    QHash<const QObject*, int> counts_;
};

PaintCount& paints() {
    static PaintCount* counter = new PaintCount; // lives as long as the helper
    return *counter;
}

// Waits until each of `widgets` that draws the kit's ring has painted more than `before` says (a
// widget that draws none need not paint at all), then for the server.
void awaitPainted(const QList<QPair<const QWidget*, int>>& before) {
    (void)QTest::qWaitFor([&] {
        for (const auto& [w, count] : before)
            if (w && FocusRing::keyboardMark(w) && paints().of(w) <= count) return false;
        return true;
    }, 10000);
    settle();
}

struct Lap {
    QStringList order;    // the name of each stop, in turn
    QStringList unringed; // stops without a ring on screen
};

// Tab from the focus `window` has now until it comes back there, naming each stop with `name`. A stop
// is ringed when the ring's colour around it grows by more than a few pixels over what it shows once
// the focus has moved on (an icon may have that colour too). `atStop` runs at each stop.
Lap lap(QWidget* window, const std::function<QString(QWidget*)>& name, const QColor& ring,
        const std::function<void(QWidget*)>& atStop = {}) {
    Lap r;
    QWidget* first = nullptr;
    QWidget* previous = nullptr;
    int previousPixels = 0;
    for (int stops = 0; stops < 60; ++stops) {
        QWidget* before = QApplication::focusWidget();
        // What has been painted so far: the ring shows or goes with the next paint of each.
        const int paintedBefore = before ? paints().of(before) : 0;
        QList<QPair<const QWidget*, int>> painted;
        for (QWidget* w : window->findChildren<QWidget*>()) painted.append({w, paints().of(w)});
        askKey(QStringLiteral("Tab"), window);
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 60000)) fail("Tab moved nothing");
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window) fail("Tab left the window");
        int focusedBefore = 0;
        for (const auto& [w, count] : painted)
            if (w == focused) focusedBefore = count;
        awaitPainted({{focused, focusedBefore}, {before, paintedBefore}});
        std::fprintf(stderr, "stop: %s (%s)\n", qPrintable(name(focused)), focused->metaObject()->className());
        if (previous && previousPixels - ringOnScreen(previous, ring) <= 10) r.unringed << name(previous);
        if (focused == first) return r;
        if (!first) first = focused;
        r.order << name(focused);
        previous = focused;
        previousPixels = ringOnScreen(focused, ring);
        if (atStop) atStop(focused);
    }
    fail("Tab never came back to where it started");
}

QString className(const QWidget* w) { return QString::fromLatin1(w->metaObject()->className()); }

// The names in turn with repeats folded, starting at `start`.
QString cycleFrom(const QStringList& names, const QString& start) {
    QStringList folded;
    for (const QString& n : names)
        if (folded.isEmpty() || folded.back() != n) folded << n;
    if (folded.size() > 1 && folded.front() == folded.back()) folded.removeLast();
    const qsizetype at = folded.indexOf(start);
    if (at > 0) folded = folded.mid(at) + folded.mid(0, at);
    return folded.join(u',');
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString screens = screensFolder(argc, argv);
    AppDelegate delegate(desktopParts());
    launch(delegate);

    // 1. A lap of Tab through the settings panel.
    GlassPanel* settingsPanel = openSettings(delegate);
    GlassPanelController* settingsController = delegate.settingsPanel();
    auto* view = childOf<SettingsView>(settingsPanel, "no settings view");
    auto* tabBar = childOf<SettingsTabBar>(settingsPanel, "no settings view");
    const auto part = [&](QWidget* w) -> QString {
        if (w == tabBar || tabBar->isAncestorOf(w)) return QStringLiteral("tabs");
        if (view->sectionArea()->isAncestorOf(w)) return QStringLiteral("content");
        if (w == view->footer() || view->footer()->isAncestorOf(w)) return QStringLiteral("dock");
        return className(w);
    };
    // The section the panel opens on, then one chosen.
    const Lap opened = lap(settingsPanel, part, FocusRing::color());
    report("settings.opened.order", cycleFrom(opened.order, QStringLiteral("tabs")));
    report("settings.opened.unringed", opened.unringed.join(u','));
    view->state().setSection(SettingsSection::general);
    settle();
    const Lap settings = lap(settingsPanel, part, FocusRing::color());
    report("settings.order", cycleFrom(settings.order, QStringLiteral("tabs")));
    report("settings.unringed", settings.unringed.join(u','));
    report("settings.shows", FocusRing::shows(QApplication::focusWidget()));

    // 2. A lap through the main panel. Then the settings panel, closed by the keyboard, opened again by
    // a click: no ring, though the focus comes back to the control the keyboard left it on.
    askKey(QStringLiteral("Escape"), settingsPanel);
    if (!QTest::qWaitFor([&] { return !settingsController->isShown(); }, 30000)) fail("Escape did not close the panel");
    GlassPanel* mainPanel = openMain(delegate);
    const Lap main = lap(mainPanel, className, FocusRing::color());
    report("main.stops", main.order.size());
    report("main.unringed", main.unringed.join(u','));
    QAbstractButton* gear = nullptr;
    for (QAbstractButton* b : mainPanel->findChildren<QAbstractButton*>())
        if (b->accessibleName() == QStringLiteral("Settings") && b->isVisible()) gear = b;
    if (!gear) fail("no Settings button in the main panel");
    const int shownBefore = settingsPanel->focusWidget() ? paints().of(settingsPanel->focusWidget()) : 0;
    askClick(gear);
    if (!QTest::qWaitFor([&] { return settingsController->isShown(); }, 30000)) fail("the click did not open the settings");
    awaitPanel(settingsController);
    awaitInputFocus(settingsPanel);
    // The control with the focus painted as the panel shows again: the screen shows it as it is now.
    awaitPainted({{settingsPanel->focusWidget(), shownBefore}});
    QWidget* focus = settingsPanel->focusWidget();
    report("mouse.focus", focus ? className(focus) : QString());
    report("mouse.shows", focus && FocusRing::shows(focus));
    report("mouse.ring", focus ? ringOnScreen(focus) : 0);
    askKey(QStringLiteral("Escape"), settingsPanel);
    (void)QTest::qWaitFor([&] { return !settingsController->isShown(); }, 30000);

    // 3. The Activity Inspector, with rows in both tables.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) fail("no local TCP server");
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(30000) || !QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 30000))
        fail("no local TCP connection");
    QTcpSocket* accepted = server.nextPendingConnection();
    QTemporaryFile held;
    if (!held.open()) fail("no file to hold open");

    delegate.showConnections();
    QWidget* inspector = delegate.connectionsWindow();
    if (!inspector || !QTest::qWaitForWindowActive(inspector, 60000)) fail("the inspector never became active");
    auto* tabs = inspector->findChild<QTabWidget*>();
    auto* connections = inspector->findChild<ConnectionsView*>();
    auto* files = inspector->findChild<FileHoldersView*>();
    if (!tabs || !connections || !files) fail("no inspector views");
    auto* connectionTable = connections->findChild<InspectorTableView*>();
    if (!connectionTable) fail("no connection table");
    if (!QTest::qWaitFor([&] { return connections->showsTable() && !connections->refreshing(); }, 60000))
        fail("the connection list never showed");
    const QColor tint = Theme::inspectorTint().current();
    const auto stopName = [&](QWidget* w) -> QString {
        if (w == tabs->tabBar()) return QStringLiteral("tabs");
        if (qobject_cast<QAbstractItemView*>(w)) return QStringLiteral("table");
        if (qobject_cast<QLineEdit*>(w)) return QStringLiteral("search");
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
        return className(w);
    };
    bool downMoved = false;
    const Lap network = lap(inspector, stopName, tint, [&](QWidget* w) {
        inspector->screen()->grabWindow(inspector->winId()).save(screens + QStringLiteral("/e2e-inspector-focus-%1.png").arg(stopName(w)));
        if (w != connectionTable) return;
        const QModelIndex was = connectionTable->currentIndex();
        askKey(QStringLiteral("Down"), inspector);
        (void)QTest::qWaitFor([&] { return connectionTable->currentIndex() != was; }, 10000);
        const QModelIndex now = connectionTable->currentIndex();
        downMoved = was.isValid() && now.row() == was.row() + 1 && now.column() == 0 && connectionTable->hasFocus();
        settle();
    });
    report("network.order", cycleFrom(network.order, QStringLiteral("search")));
    report("network.unringed", network.unringed.join(u','));
    report("table.down", downMoved);

    tabs->setCurrentWidget(files);
    files->inspect(held.fileName());
    if (!QTest::qWaitFor([&] { return !files->busy() && files->findChild<InspectorTableView*>()->model()->rowCount() > 0; }, 60000))
        fail("the open-file list never showed the held file");
    files->findChild<QAbstractButton*>()->setFocus(Qt::OtherFocusReason);
    settle();
    const Lap holders = lap(inspector, stopName, tint);
    report("files.order", cycleFrom(holders.order, QStringLiteral("Choose File or Folder…")));
    report("files.unringed", holders.unringed.join(u','));
    delete accepted;
    report("done", 1);
    return 0;
}

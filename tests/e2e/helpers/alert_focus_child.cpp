// Runs the application's delegate on the X display it is given (a window manager and a tray running
// there, with or without a compositor) and, twenty times over, asks an app to quit from the History
// list with the real keyboard while alert cards and the floating pill come and go: the Menu key opens
// the row's menu, Down reaches "Ask … to quit", Return takes it; the alert that reports the answer is
// closed by Return on its OK, with a card or the pill shown or hidden while it is up and as it closes.
// After each round the History window must hold the X server's input focus and its list the keyboard
// focus. Reports in "key=value" lines:
//   rounds         the rounds run
//   kept           the rounds after which the History list had the keyboard focus back
//   lost           for each round that lost it: "round:where" (the X input focus and Qt's focus then)
//   overlays       the rounds in which a card or the pill window was mapped while the alert was up
//   take.focus     1 when a card's or the pill's window lists WM_TAKE_FOCUS among its protocols
// The argument is the stand-in log tool, which replays the helper's own feed; the feed's step files go
// in the home ($HOME).
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "core/EventStore.h"
#include "history/HistoryListView.h"
#include "history/HistoryView.h"
#include "kit/AlertDialog.h"
#include "shell/AlertQueue.h"
#include "shell/AppDelegate.h"
#include "shell/OverlayPanel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <cstring>

using namespace kv;
using namespace kv::helper;

namespace {

constexpr int kRounds = 20;

xcb_connection_t* x() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(x(), xcb_intern_atom(x(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Whether the window lists WM_TAKE_FOCUS in WM_PROTOCOLS: the window manager may offer it the focus.
bool offersToTakeFocus(const QWidget* w) {
    const xcb_atom_t protocols = atom("WM_PROTOCOLS"), take = atom("WM_TAKE_FOCUS");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x(), xcb_get_property(x(), 0, xcb_window_t(w->winId()), protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool found = false;
    if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) found = found || atoms[i] == take;
    }
    free(r);
    return found;
}

// Whether the X input focus is on `window` or on a window inside it.
bool xFocusIn(const QWidget* window) {
    xcb_window_t w = inputFocus();
    const auto target = xcb_window_t(window->winId());
    while (w > 1) {
        if (w == target) return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x(), xcb_query_tree(x(), w), nullptr);
        const xcb_window_t parent = tree && tree->parent != tree->root ? tree->parent : 0;
        free(tree);
        w = parent;
    }
    return false;
}

WatchEvent finished(int i) {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.sensor = Sensor(i % 4);
    e.bundleID = QStringLiteral("com.example.Quiet%1").arg(i);
    e.appName = QStringLiteral("Quiet %1").arg(i);
    const Date now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    e.start = now - std::chrono::minutes(10 * (i + 1));
    e.end = e.start + std::chrono::minutes(1);
    return e;
}

SensorAlert card() {
    SensorAlert alert;
    alert.id = QUuid::createUuid();
    alert.date = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    alert.captureKind = CaptureFile::Kind::screenshot;
    return alert;
}

// The feed: a use starts (the pill shows) and ends (it hides) each time the helper makes the next
// step file.
QStringList scenario() {
    QStringList lines;
    for (int step = 0; step < 4 * kRounds; ++step) {
        lines << QStringLiteral("@await-file step-%1").arg(step);
        if (step % 2 == 0)
            lines << QStringLiteral(R"({"eventMessage":"Active activity attributions changed to [\"mic:com.example.Talk%1\"]","processID":401})")
                         .arg(step);
        else
            lines << QStringLiteral(R"({"eventMessage":"Active activity attributions changed to []","processID":401})");
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    const QString home = qEnvironmentVariable("HOME");
    replayFeed(scenario());
    QApplication app(argc, argv);
    if (argc < 2) fail("no log tool given");
    AppDelegate delegate(desktopParts(QString::fromLocal8Bit(argv[1])));
    launch(delegate);
    delegate.settings().setFloatingPill(true);
    for (int i = 0; i < 8; ++i) delegate.store().insert(finished(i));

    int step = 0;
    // The next step of the feed: a use starts or ends, and the pill shows or hides.
    const auto stepFeed = [&] {
        QFile f(home + QStringLiteral("/step-%1").arg(step++));
        (void)f.open(QIODevice::WriteOnly);
    };

    QWidget* window = openHistory(delegate);
    auto* view = childOf<HistoryView>(window, "no history view");
    HistoryListView* list = view->listView();
    awaitInputFocus(window);
    list->setFocus(Qt::OtherFocusReason);
    if (!list->currentIndex().isValid()) list->setCurrentIndex(view->listModel().index(1));

    int kept = 0, overlays = 0;
    bool takeFocus = false;
    QStringList lost;
    for (int round = 0; round < kRounds; ++round) {
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == list && xFocusIn(window); }, 60000))
            fail("the History list never had the focus to start a round");
        askKey(QStringLiteral("Menu"), window);
        const QPointer<QMenu> menu = awaitPopupMenu(QStringLiteral("row menu"));
        for (int downs = 0; downs < 10 && !(menu->activeAction() && menu->activeAction()->text().startsWith(QStringLiteral("Ask "))); ++downs) {
            QAction* was = menu->activeAction();
            askKey(QStringLiteral("Down"), window);
            (void)QTest::qWaitFor([&] { return menu->activeAction() != was; }, 10000);
        }
        if (!menu->activeAction() || !menu->activeAction()->text().startsWith(QStringLiteral("Ask "))) fail("no Ask to quit item");
        askKey(QStringLiteral("Return"), window);
        AlertDialog* alert = nullptr;
        if (!QTest::qWaitFor([&] {
                alert = qobject_cast<AlertDialog*>(QApplication::activeModalWidget());
                return alert && alert->isVisible();
            }, 30000))
            fail("no alert after Ask to quit");
        awaitInputFocus(alert);

        // While the alert is up: a card, the pill, or both come.
        const bool withCard = round % 3 != 1, withPill = round % 3 != 0;
        if (withCard) delegate.alerts().push(card());
        if (withPill) stepFeed();
        const bool mapped = QTest::qWaitFor([&] {
            return (!withCard || viewable(delegate.alertPanel())) && (!withPill || viewable(delegate.pill()));
        }, 30000);
        overlays += mapped;
        for (const QWidget* overlay : {static_cast<QWidget*>(delegate.alertPanel()), static_cast<QWidget*>(delegate.pill())})
            if (overlay && overlay->isVisible()) takeFocus = takeFocus || offersToTakeFocus(overlay);

        // As it closes, they change again: a new card comes, or the cards go, and the pill goes.
        QObject::connect(alert, &QDialog::finished, &delegate, [&, round] {
            if (withCard && round % 2 == 0) delegate.alerts().push(card());
            else if (withCard) delegate.alerts().setItems({});
            if (withPill) stepFeed();
        });
        askKey(QStringLiteral("Return"), alert);
        if (!QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000)) fail("the alert did not close");

        if (QTest::qWaitFor([&] { return xFocusIn(window) && QApplication::focusWidget() == list; }, 20000)) {
            ++kept;
        } else {
            QWidget* focus = QApplication::focusWidget();
            QWidget* active = QApplication::activeWindow();
            lost << QStringLiteral("%1:x=%2,qt=%3,active=%4")
                        .arg(round)
                        .arg(inputFocus())
                        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"))
                        .arg(active ? active->windowTitle() : QStringLiteral("none"));
            std::fprintf(stderr, "round %d lost the focus: %s (History is %llu)\n", round, qPrintable(lost.back()),
                         static_cast<unsigned long long>(window->winId()));
            // Back to the History window for the next round, as a user would with a click.
            window->activateWindow();
            list->setFocus(Qt::OtherFocusReason);
        }
        // The cards and the pill go as the next round begins.
        delegate.alerts().setItems({});
        if (step % 2 == 1) stepFeed();
    }
    report("rounds", kRounds);
    report("kept", kept);
    report("lost", lost.join(u' '));
    report("overlays", overlays);
    report("take.focus", takeFocus);
    report("done", 1);
    return 0;
}

// Runs the application's delegate on the X display it is given (a window manager running there),
// opens the settings panel and walks through three things only a real desktop shows, asking the test
// for real input with "do=..." lines and reporting what happened in "key=value" lines:
// - Escape typed while a dropdown's menu is open closes the menu and leaves the panel open;
// - Escape typed while the reset confirmation shows cancels it and leaves the panel open;
// - three wheel steps over the Captures section leave the window showing exactly what a fresh render
//   of the panel at the same scroll position shows;
// and that Escape then closes the panel. The screens folder to save the two pictures in is the argument.
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "kit/GlassDropdown.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "settings/SettingsView.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

using namespace kv;
using namespace kv::helper;

namespace {

// A handful of antialiased pixels may differ between the window and a fresh render; copied glass
// edges differ by tens of thousands.
constexpr int kStalePixels = 50;

// Pixels that differ by more than a little in any channel, inside `area`.
int differing(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8)
                ++n;
        }
    return n;
}

// Where the pointer's buttons went and when menus came and went, on standard error: the desktop's
// log shows it when a step fails.
class InputTrace final : public QObject {
public:
    InputTrace() { clock_.start(); }
    void line(const QString& text) {
        std::fprintf(stderr, "trace %lld ms: %s\n", static_cast<long long>(clock_.elapsed()), text.toUtf8().constData());
        std::fflush(stderr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        const char* what = nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress: what = "press"; break;
        case QEvent::MouseButtonRelease: what = "release"; break;
        case QEvent::Show: if (qobject_cast<QMenu*>(watched)) what = "show"; break;
        case QEvent::Hide: if (qobject_cast<QMenu*>(watched)) what = "hide"; break;
        default: break;
        }
        if (!what) return false;
        QString at;
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
            at = QStringLiteral(" at %1,%2").arg(mouse->globalPosition().x()).arg(mouse->globalPosition().y());
        line(QStringLiteral("%1 %2%3").arg(QLatin1String(what), QLatin1String(watched->metaObject()->className()), at));
        return false;
    }

private:
    QElapsedTimer clock_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InputTrace trace;
    app.installEventFilter(&trace);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &trace,
                     [&](Qt::ApplicationState state) { trace.line(QStringLiteral("application state %1").arg(int(state))); });
    const QString screens = screensFolder(argc, argv);

    AppDelegate delegate(desktopParts());
    launch(delegate);

    GlassPanel* panel = openSettings(delegate);
    GlassPanelController* controller = delegate.settingsPanel();
    auto* view = childOf<SettingsView>(panel, "no settings view");

    // 1. Escape with a dropdown's menu open.
    view->state().setSection(SettingsSection::alerts);
    GlassDropdownBase* dropdown = nullptr;
    (void)QTest::qWaitFor([&] {
        for (auto* d : view->findChildren<GlassDropdownBase*>())
            if (d->title() == QStringLiteral("Unmuted app duration") && d->isVisible()) dropdown = d;
        return dropdown != nullptr;
    }, 60000);
    if (!dropdown) fail("no dropdown");
    trace.line(QStringLiteral("the dropdown shows; a click on it would reach it: %1").arg(reachable(dropdown)));
    trace.line(QStringLiteral("clicking the dropdown (panel %1,%2 %3x%4, shown %5)")
                   .arg(panel->x()).arg(panel->y()).arg(panel->width()).arg(panel->height()).arg(controller->isShown()));
    askClick(dropdown);
    const bool menuOpened = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 60000);
    if (!menuOpened) fail("the menu did not open");
    QTest::qWait(300);
    askKey(QStringLiteral("Escape"), panel);
    const bool menuClosed = QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000);
    QTest::qWait(500); // a close would come on a later turn
    report("menu.closed", menuClosed);
    report("menu.panel", controller->isShown());
    if (!controller->isShown()) {
        delegate.toggleSettings();
        (void)QTest::qWaitForWindowActive(panel, 10000);
    }

    // 2. Escape with the reset confirmation up.
    view->state().setSection(SettingsSection::general);
    view->state().setConfirmReset(true);
    QTest::qWait(500);
    askKey(QStringLiteral("Escape"), panel);
    const bool cleared = QTest::qWaitFor([&] { return !view->state().confirmReset(); }, 5000);
    QTest::qWait(500);
    report("sheet.cleared", cleared);
    report("sheet.panel", controller->isShown());
    if (!controller->isShown()) {
        view->state().setConfirmReset(false);
        delegate.toggleSettings();
        (void)QTest::qWaitForWindowActive(panel, 10000);
    }

    // 3. Three wheel steps over the Captures section, its coverage open (the test fills the home folder).
    delegate.settings().setWatchHomeForCaptures(true);
    view->state().setShowCoverage(true);
    view->state().setSection(SettingsSection::captures);
    // The coverage rows come in as the home folder is read: wheel once there is room for three steps.
    QScrollArea* area = view->sectionArea();
    QScrollBar* bar = area->verticalScrollBar();
    const int step = bar->singleStep() * QApplication::wheelScrollLines();
    (void)QTest::qWaitFor([&] { return view->isScrolling() && bar->maximum() >= 3 * step; }, 60000);
    report("scroll.scrolling", view->isScrolling());
    askAt(QStringLiteral("wheel3"), area->viewport());
    (void)QTest::qWaitFor([&] { return bar->value() >= std::min(bar->maximum(), 3 * step); }, 60000);
    trace.line(QStringLiteral("scrolled to %1 of %2, a step %3").arg(bar->value()).arg(bar->maximum()).arg(step));
    report("scroll.value", bar->value());
    // The window catches up with a fresh render of the panel once it has repainted (on a busy machine
    // that may take a while); pixels left stale never do.
    const QRect content = QRect(area->mapTo(panel, QPoint(0, 0)), area->size()).adjusted(16, 0, -16, 0);
    QImage shown, fresh;
    int stale = -1;
    (void)QTest::qWaitFor([&] {
        shown = panel->screen()->grabWindow(panel->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        fresh = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (shown.size() != fresh.size()) return false;
        stale = differing(shown, fresh, content);
        return stale < kStalePixels;
    }, 20000);
    shown.save(screens + QStringLiteral("/e2e-settings-scrolled-shown.png"));
    fresh.save(screens + QStringLiteral("/e2e-settings-scrolled-fresh.png"));
    if (shown.size() != fresh.size()) fail("the window and the render differ in size");
    report("scroll.differing", stale);

    // 4. Escape with nothing else open closes the panel.
    QTest::qWait(200);
    askKey(QStringLiteral("Escape"), panel);
    report("escape.closed", QTest::qWaitFor([&] { return !controller->isShown(); }, 5000));
    report("done", 1);
    return 0;
}

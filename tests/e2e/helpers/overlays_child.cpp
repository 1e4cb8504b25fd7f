// Runs the application's delegate on the X display it is given (a window manager, a tray and a
// compositor running there), opens the main panel, raises an alert while it is open, and asks the
// test to click the panel's History button with the card showing. Reports in "key=value" lines:
//   panel, alerts, history.button   frames on screen (x,y,w,h)
//   click.alerts     1 when the alert card still showed as the click arrived
//   history.opened   1 when the click opened the History window
#include "DesktopDelegate.h"
#include "HelperLines.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "shell/AlertQueue.h"
#include "shell/AppDelegate.h"
#include "shell/OverlayPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QUuid>

using namespace kv;
using namespace kv::helper;

namespace {

QString frame(QRect r) { return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Notes whether the alert panel shows when a press reaches `button`.
class PressWatch : public QObject {
public:
    PressWatch(QWidget* button, std::function<bool()> alertsShow) : button_(button), alertsShow_(std::move(alertsShow)) {}
    bool pressed = false, alertsShowed = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::MouseButtonPress && !pressed) {
            pressed = true;
            alertsShowed = alertsShow_();
        }
        return false;
    }

private:
    QWidget* button_;
    std::function<bool()> alertsShow_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppDelegate delegate(desktopParts());
    launch(delegate);

    GlassPanel* panel = openMain(delegate);
    QAbstractButton* history = nullptr;
    for (QAbstractButton* b : panel->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("History")) history = b;
    if (!history) fail("no History button in the main panel");

    // A card comes in while the panel is open.
    SensorAlert alert;
    alert.id = QUuid::createUuid();
    alert.date = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    alert.captureKind = CaptureFile::Kind::screenshot;
    delegate.alerts().push(alert);
    if (!QTest::qWaitFor([&] { return delegate.alertPanel() && delegate.alertPanel()->isVisible(); }, 30000))
        fail("the alert card did not show");
    syncWithServer();
    OverlayPanel* alerts = delegate.alertPanel();
    report("panel", frame(panel->geometry()));
    report("alerts", frame(alerts->geometry()));
    report("history.button", frame(QRect(history->mapToGlobal(QPoint(0, 0)), history->size())));

    PressWatch watch(history, [alerts] { return alerts->isVisible(); });
    history->installEventFilter(&watch);
    askClick(history);
    report("history.opened",
           QTest::qWaitFor([&] { return delegate.historyWindow() && delegate.historyWindow()->isVisible(); }, 30000));
    report("click.alerts", watch.pressed && watch.alertsShowed);
    report("done", 1);
    return 0;
}

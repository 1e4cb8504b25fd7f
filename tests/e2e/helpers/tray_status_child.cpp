// The status item in a real tray on the X display it is given, with the session bus the test gives
// it. Once the icon has docked and the tray's colours are known it asks the test to stop the bus
// ("do=stop-bus"), then makes the status changes the delegate makes (darkness, image, tooltip) and
// reports how long they took on the main thread ("refresh.ms"), then asks for the bus back
// ("do=resume-bus") before it ends.
#include "HelperLines.h"
#include "shell/StatusIcon.h"
#include "shell/TrayStatusItem.h"

#include <QElapsedTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace kv;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) helper::fail("not on X11");
    TrayStatusItem item;
    if (!QTest::qWaitFor([&] { return item.hasButton(); }, 60000)) helper::fail("no tray");
    item.setImage(StatusIcon::image({}, true, item.isDark(), false));
    if (!QTest::qWaitFor([&] { return !item.ink().edge; }, 60000)) helper::fail("the tray's colours were never read");
    helper::report("dark", item.isDark());

    helper::ask(QStringLiteral("stop-bus"));
    const struct {
        std::vector<Sensor> active;
        bool limited;
    } states[] = {{{Sensor::camera}, false}, {{}, true}, {{Sensor::mic, Sensor::screen}, false}, {{}, false}};
    QElapsedTimer took;
    took.start();
    for (const auto& s : states) {
        item.setImage(StatusIcon::image(s.active, true, item.isDark(), s.limited));
        item.setToolTip(QStringLiteral("Kestravine · %1 in use").arg(s.active.size()));
        QCoreApplication::processEvents();
    }
    helper::report("refresh.ms", long(took.elapsed()));
    helper::ask(QStringLiteral("resume-bus"));
    helper::report("done", 1);
    return 0;
}

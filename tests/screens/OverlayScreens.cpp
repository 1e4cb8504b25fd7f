// Renders the alert cards, a stack of them and the floating pill offscreen into KV_SCREENS_DIR, over
// a light and a dark desktop backdrop, under the light and the dark appearance (which must match:
// the overlays are always drawn dark).
#include "ScreenCanvas.h"

#include "core/ModelFixture.h"
#include "kit/Theme.h"
#include "shell/AlertCard.h"
#include "shell/AlertQueue.h"
#include "shell/AlertStackView.h"
#include "shell/FloatingPillView.h"
#include "shell/OverlayButton.h"
#include "shell/OverlayCloseButton.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>

namespace kv::test {
namespace {

// A desktop behind the overlay: a soft gradient, so that the shadow and the corners show.
QImage backdrop(QSize logical, bool dark) {
    // The canvas is asked for in logical units, and the gradient and the fill use the same units,
    // so the whole picture is covered whatever its pixel scale.
    QImage image = screens::canvas(logical);
    QPainter p(&image);
    QLinearGradient g(0, 0, logical.width(), logical.height());
    g.setColorAt(0, dark ? QColor(0x1C, 0x1F, 0x26) : QColor(0xF2, 0xF2, 0xF4));
    g.setColorAt(1, dark ? QColor(0x33, 0x2A, 0x3C) : QColor(0xC9, 0xD6, 0xE8));
    p.fillRect(QRect(QPoint(0, 0), logical), g);
    return image;
}

// The overlay's window background is left out, so the backdrop stays visible through shadows and
// around rounded corners.
QImage render(QWidget& content, bool dark) {
    QImage image = backdrop(content.size(), dark);
    content.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Saves the content over both backdrops, after checking both appearances draw it alike.
void saveBoth(QWidget& content, const QString& name) {
    // The same widget is painted twice per backdrop with only the theme switched in between, so a
    // colour taken from the theme while painting shows up as a difference. The light rendering is
    // the one saved, as the two must be equal. The theme is back to light before the check, so no
    // later case inherits the dark one.
    for (bool dark : {false, true}) {
        Theme::setAppearance(Appearance::light);
        const QImage light = render(content, dark);
        Theme::setAppearance(Appearance::dark);
        const QImage darkLook = render(content, dark);
        Theme::setAppearance(Appearance::light);
        EXPECT_EQ(light, darkLook) << name.toStdString();
        screens::save(light, name + (dark ? "-on-dark.png" : "-on-light.png"), content.size());
    }
}

// Joins the fixture's model to an alert queue, so that alerts raised by the model land in the same
// queue the views draw from. The tests here mostly bypass the model and set the queue's items
// directly.
class OverlayScreens : public ModelFixture {
protected:
    OverlayScreens() {
        model->start();
        model->onAlert = [this](const SensorAlert& a) { queue.push(a); };
    }
    // Runs deferred deletions now, while the queue and the fixture's model and store still exist.
    // They are asked for by event type because such deletions otherwise wait for an event loop,
    // and the tests run none.
    ~OverlayScreens() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The date is fixed so that a card reads the same on every run. Only the id is new each time,
    // which keeps alerts apart in the queue.
    SensorAlert app(const char* id, const char* name, std::vector<Sensor> sensors, bool first = false) {
        SensorAlert a;
        a.id = QUuid::createUuid();
        a.bundleID = QString::fromUtf8(id);
        a.appName = QString::fromUtf8(name);
        a.sensors = std::move(sensors);
        a.firstTime = first;
        a.date = Date(std::chrono::seconds(1'741'944'413));
        return a;
    }
    // The counterpart of app() for capture files: it sets kind, count and evidence and leaves the
    // app's name and the sensors empty.
    SensorAlert capture(CaptureFile::Kind kind, int count, const QString& evidence = CaptureFile::kTagEvidence) {
        SensorAlert a;
        a.captureEvidence = evidence;
        a.id = QUuid::createUuid();
        a.date = Date(std::chrono::seconds(1'741'944'413));
        a.captureKind = kind;
        a.count = count;
        return a;
    }

    // Built on the fixture's scheduler, which exists by then because the base class is constructed
    // first.
    AlertQueue queue{sched};
};

// Each case gets a queue with a single alert and a new stack, so no opened actions or hover carry
// over from one picture to the next.
TEST_F(OverlayScreens, AlertCards) {
    enum class Poke { none, actions, answered, closeHovered };
    struct Case {
        const char* name;
        SensorAlert alert;
        Poke poke = Poke::none;
    };
    SensorAlert twice = app("com.example.meet", "Meet", {Sensor::mic, Sensor::camera});
    // app() has no parameter for the count, so this alert is finished by hand before it enters the
    // table.
    twice.count = 2;
    const Case cases[] = {
        {"camera-first-use", app("com.example.booth", "Photo Booth", {Sensor::camera}, true)},
        {"mic-and-camera-x2", twice},
        {"location", app("com.example.maps", "Maps", {Sensor::location})},
        {"screen", app("com.example.share", "Screen Share", {Sensor::screen})},
        {"screenshot", capture(CaptureFile::Kind::screenshot, 1)},
        {"screenshots-x3", capture(CaptureFile::Kind::screenshot, 3)},
        {"recording", capture(CaptureFile::Kind::recording, 1)},
        {"screenshot-by-name", capture(CaptureFile::Kind::screenshot, 1, CaptureFile::kScreenshotNameEvidence)},
        {"actions-open", app("com.example.chat", "Chat", {Sensor::mic}), Poke::actions},
        {"system-services-actions", app("System Services", "System Services", {Sensor::location}), Poke::actions},
        {"answered", app("com.example.gone", "Recorder", {Sensor::mic}), Poke::answered},
        {"close-hovered", app("com.example.chat", "Chat", {Sensor::camera}), Poke::closeHovered},
        {"long-title", app("com.example.long", "An Application With A Remarkably Long Name, Too Long For One Line",
                           {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, true)},
    };
    for (const Case& c : cases) {
        queue.setItems({c.alert});
        AlertStackView stack(queue, *model, *store);
        AlertCard* card = stack.cards().at(0);
        // The answered case needs the actions open too, since the quit button it clicks next is
        // one of them.
        if (c.poke == Poke::actions || c.poke == Poke::answered) card->setShowActions(true);
        if (c.poke == Poke::answered) card->quitButton()->click();
        if (c.poke == Poke::closeHovered) {
            // No real pointer exists offscreen, so hovering is faked with an enter event.
            // sendEvent() delivers it at once, before the card is painted.
            QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(card->closeButton(), &e);
        }
        // The width must hold for every case, the long title included: text has to wrap or be cut,
        // never widen the card.
        EXPECT_EQ(stack.width(), 362) << c.name;
        saveBoth(stack, QStringLiteral("alert-card-%1").arg(c.name));
    }
}

TEST_F(OverlayScreens, StackOfThree) {
    queue.setItems({app("com.example.booth", "Photo Booth", {Sensor::camera}, true), capture(CaptureFile::Kind::screenshot, 3),
                    app("com.example.maps", "Maps", {Sensor::location})});
    AlertStackView stack(queue, *model, *store);
    ASSERT_EQ(stack.cards().size(), 3u);
    saveBoth(stack, QStringLiteral("alert-stack-3"));
}

TEST_F(OverlayScreens, PillWithOneToSixUses) {
    const char* apps[] = {"Meet", "Photo Booth", "Maps", "Screen Share", "Recorder", "Chat"};
    // Paired by index with the names above. Microphone and camera come twice, but for different
    // apps, so all six keys are distinct.
    const Sensor sensors[] = {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen, Sensor::mic, Sensor::camera};
    for (int n : {1, 2, 4, 5, 6}) {
        // Ends the uses of the previous round, and the pause gives their departure time to finish
        // before new ones arrive.
        report({});
        sched.advance(3.0);
        QSet<Key> keys;
        for (int i = 0; i < n; ++i) {
            keys.insert(key(sensors[i], apps[i]));
            // The set grows by one key per snapshot, half a second apart, so the uses begin one
            // after another: for n = 4 the snapshots hold 1, 2, 3 and 4 keys.
            feed->onSnapshot(Snapshot::activity(keys), clock.now());
            sched.advance(0.5);
        }
        // The wait grows with the number of uses: 0.7 s for one, 1.2 s for six. With six, the
        // first use is 6 × 0.5 + 1.2 = 4.2 s old when the pill is built.
        sched.advance(0.6 + 0.1 * n);
        FloatingPillView view(*model, clock, sched);
        EXPECT_EQ(view.width(), 262) << n;
        saveBoth(view, QStringLiteral("pill-%1").arg(n));
    }
}

} // namespace
} // namespace kv::test

// Renders the glass settings controls in every state offscreen into KV_SCREENS_DIR, under the light
// and the dark desktop appearance; the two must come out the same, since the panels are always dark.
#include "ScreenCanvas.h"

#include "kit/GlassDropdown.h"
#include "kit/GlassSegmentedPicker.h"
#include "kit/GlassSlider.h"
#include "kit/GlassToggle.h"
#include "kit/Theme.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Draws the settings controls into one picture and checks that the desktop's appearance leaves no
// mark on it. The test calls renderControls() twice, each time with its own Values, then compares
// the two images and saves the light one. renderControls() builds a six-column grid bound to those
// values, shows the host so that the layout gives each control its place, and only then sends the
// enter and press events. The drawing comes after these events, and the menu is painted on top
// last.
void hover(QWidget* w, QPointF at) {
    QEnterEvent enter(at, w->mapToGlobal(at), w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &enter);
}

// Storage behind the bindings. `missing` is 9, which none of the dropdown options 1, 2 and 3
// carries, so that dropdown has no match to show.
struct Values {
    bool on = true, off = false;
    int sound = 1, missing = 9;
    int segment[3] = {0, 1, 2};
    double level[4] = {0, 70, 70.5, 100};
};

QImage renderControls(Values& v) {
    QWidget host;
    screens::darkBackground(host);
    auto* grid = new QGridLayout(&host);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);

    // Toggles: on/off × idle/hover/disabled.
    std::vector<std::pair<QWidget*, QPointF>> hovers;
    // Runs on across both values: "on" fills columns 0 to 2 and "off" 3 to 5. The rows below span
    // these six columns.
    int col = 0;
    for (bool* value : {&v.on, &v.off}) {
        for (int state = 0; state < 3; ++state) {
            auto* t = new VellinToggle("Alerts", Binding<bool>::of(*value), Theme::vellin());
            if (state == 1) hovers.push_back({t, t->switchRect().center()});
            if (state == 2) t->setEnabled(false);
            grid->addWidget(t, 0, col++);
        }
    }
    // Dropdowns: idle, hover, no match.
    const std::vector<GlassDropdown<int>::Option> sounds{{1, "Glass"}, {2, "Ping"}, {3, "Submarine"}};
    auto* idle = new GlassDropdown<int>("Sound", Binding<int>::of(v.sound), sounds);
    auto* hovered = new GlassDropdown<int>("Sound", Binding<int>::of(v.sound), sounds);
    auto* none = new GlassDropdown<int>("Sound", Binding<int>::of(v.missing), sounds);
    hovers.push_back({hovered, QPointF(10, 10)});
    grid->addWidget(idle, 1, 0, 1, 2);
    grid->addWidget(hovered, 1, 2, 1, 2);
    grid->addWidget(none, 1, 4, 1, 2);
    // Pickers: each segment selected.
    for (int i = 0; i < 3; ++i) {
        // The alignment keeps a picker at its own width; without it the cell would stretch it over
        // all six columns.
        grid->addWidget(new GlassSegmentedPicker<int>("Pill", Binding<int>::of(v.segment[i]),
                                                      {{0, "Always"}, {1, "5 s"}, {2, "Never"}}),
                        2 + i, 0, 1, 6, Qt::AlignLeft);
    }
    // Sliders: idle, hover, drag at four values.
    std::vector<GlassSlider*> drags;
    for (int i = 0; i < 4; ++i) {
        auto* a = new GlassSlider("Frost", Binding<double>::of(v.level[i]), 0, 100);
        auto* b = new GlassSlider("Frost (hover)", Binding<double>::of(v.level[i]), 0, 100);
        auto* c = new GlassSlider("Frost (drag)", Binding<double>::of(v.level[i]), 0, 100);
        grid->addWidget(a, 5 + i, 0, 1, 2);
        grid->addWidget(b, 5 + i, 2, 1, 2);
        grid->addWidget(c, 5 + i, 4, 1, 2);
        // Only a placeholder: the track has no final place before the layout has run, so the loop
        // after show() puts in the real point.
        hovers.push_back({b, QPointF(0, 0)});
        drags.push_back(c);
    }
    const QSize logical(720, 460);
    host.resize(logical);
    host.show();
    QCoreApplication::processEvents();
    for (auto& [w, at] : hovers) {
        if (auto* s = dynamic_cast<GlassSlider*>(w)) at = s->trackRect().center();
        hover(w, at);
    }
    const std::vector<double> before(std::begin(v.level), std::end(v.level));
    for (std::size_t i = 0; i < drags.size(); ++i) {
        // Press on the knob's centre, so the drag starts without moving the value.
        GlassSlider* s = drags[i];
        // No release follows, so the slider is still held when the host is rendered.
        QMouseEvent press(QEvent::MouseButtonPress, s->knobRect().center(), s->mapToGlobal(s->knobRect().center()),
                          Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(s, &press);
        // The three sliders of a row share one value, so anything the press wrote is undone before
        // the drawing.
        v.level[i] = before[i];
    }

    QImage image = screens::canvas(logical, Theme::window());
    host.render(&image);

    // The open menu of the first dropdown, in the free space right of the pickers.
    std::unique_ptr<QMenu> menu(idle->buildMenu());
    // The menu is never popped up, so it has to be given its size here.
    menu->adjustSize();
    QPainter p(&image);
    menu->render(&p, QPoint(300, 100));
    p.end();
    host.hide();
    return image;
}

TEST(ControlScreens, EveryControlInEveryStateAlikeUnderBothAppearances) {
    const Appearance was = Theme::appearance();
    Values light, dark;
    Theme::setAppearance(Appearance::light);
    const QImage a = renderControls(light);
    Theme::setAppearance(Appearance::dark);
    const QImage b = renderControls(dark);
    // The appearance is shared by the whole process, so the earlier one is put back for later
    // tests.
    Theme::setAppearance(was);
    EXPECT_TRUE(a == b) << "the light and dark renders differ";
    screens::save(a, "kit-controls.png", QSize(720, 460));
}

} // namespace
} // namespace kv

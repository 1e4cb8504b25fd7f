// Renders the glass panel, the dock bar and the animated brand mark offscreen into KV_SCREENS_DIR,
// over a busy backdrop so the glass's translucency shows. Fails only when a render fails or comes out
// at the wrong size.
#include "ScreenCanvas.h"

#include "kit/DockButtons.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/KestravineMark.h"
#include "kit/Motion.h"
#include "kit/NotchDockBar.h"
#include "kit/Theme.h"
#include "support/FakeScreens.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv {
namespace {

using screens::canvas;
using screens::kScale;
using screens::save;

// A desktop with colour, edges and text under the glass.
void paintBackdrop(QPainter& p, const QRectF& r) {
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, QColor(0x2B, 0x6C, 0xE0));
    sky.setColorAt(0.5, QColor(0xE0, 0x5A, 0x8C));
    sky.setColorAt(1, QColor(0xF2, 0xC1, 0x4E));
    p.fillRect(r, sky);
    // Saved and restored so that the antialiasing, pen and font set here do not reach what the
    // caller paints next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 14; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 150), 3));
        // Each line drifts 200 to the left on its way down, so the glass has slanted edges behind
        // it and any blur or tint shows against them.
        p.drawLine(QPointF(r.left() + i * 60, r.top()), QPointF(r.left() + i * 60 - 200, r.bottom()));
    }
    p.setPen(Qt::black);
    p.setFont(Theme::systemFont(22, QFont::Bold));
    for (int y = 40; y < r.height(); y += 90) p.drawText(QPointF(r.left() + 20, r.top() + y), "Backdrop text 0123");
    p.restore();
}

// Panel content: a header with the mark and a title, a body line, and a dock in the band.
class SampleContent : public QWidget {
public:
    // The frost level goes straight to the dock; the glass gets its own from the controller, and
    // PanelRig passes the same value to both. Widgets are created without a parent and get one
    // when their layout takes them in.
    SampleContent(PanelViewport* viewport, double frost) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(24, 24, 24, 0);
        header->setSpacing(10);
        mark = new KestravineMark(28, viewport);
        header->addWidget(mark);
        auto* title = new QLabel("Kestravine");
        title->setFont(Theme::windowTitle());
        title->setStyleSheet(QString("color: %1").arg(Theme::textPrimary().name()));
        header->addWidget(title);
        header->addStretch();
        column->addLayout(header);
        // Takes up all the spare height, which holds the header at the top and the dock at the
        // bottom edge.
        column->addStretch();
        dock = new NotchDockBar(frost, 6, 6);
        dock->addWidget(new DockPillButton({"History", Glyph::history, std::nullopt}, {false, true}));
        dock->addWidget(new DockPillButton({"", Glyph::setting, std::nullopt}, {true, false}));
        dock->addWidget(new DockPillButton({"", Glyph::quit, std::nullopt}, {true, false}));
        column->addWidget(dock, 0, Qt::AlignHCenter);
    }
    // Decides the size of the panel: the glass test expects exactly 420 × 640 from the controller.
    QSize sizeHint() const override { return {420, 640}; }
    KestravineMark* mark;
    NotchDockBar* dock;
};

// The controller is declared last and so destroyed first, while the clock, scheduler, screens and
// compositor it holds pointers to are still there. Keep that order when adding members.
struct PanelRig {
    test::ManualClock clock;
    test::ManualScheduler scheduler{clock};
    test::FakeScreens screens;
    test::FakeCompositor compositor;
    std::unique_ptr<GlassPanelController> controller;

    PanelRig(double frost, bool composited) {
        screens.screens = {{QRectF(0, 0, 1000, 900), QRectF(0, 0, 1000, 900), 0}};
        screens.mainScreen = screens.screens.front();
        // Selects between the translucent panel and the opaque one that is cut to shape by a mask,
        // as draw() has to treat the two differently.
        compositor.running = composited;
        // Installed before the content is created, so that the mark and the buttons find the
        // manual clock from the start and no animation follows real time.
        setAnimationPorts(&clock, &scheduler);
        auto* content = new SampleContent(nullptr, frost);
        controller = std::make_unique<GlassPanelController>(content, GlassPanelPorts{&clock, &scheduler, &screens, &compositor});
        controller->setFrost(frost);
        controller->placement = [](QSizeF) { return std::optional<QPointF>(QPointF(40, 0)); };
    }
    // The ports are global and point into this rig, so they are cleared before its clock and
    // scheduler go away.
    ~PanelRig() { setAnimationPorts(nullptr, nullptr); }

    // The panel as the screen shows it at (x, 0) of `p`: over the backdrop, cut to its shape when opaque.
    void draw(QPainter& p, QPointF at) {
        GlassPanel* panel = controller->panel();
        // Allocated in device pixels and then given the scale, so rendering goes on in logical
        // units: at a scale of 2, a 420 wide panel would take 840 pixels.
        QImage shot(panel->size() * kScale, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(kScale);
        shot.fill(Qt::transparent);
        panel->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        p.save();
        p.translate(at);
        // Rendering into an image ignores the window mask, so it is applied here as a clip. The
        // check for an empty mask matters: clipping to an empty region would hide the translucent
        // panel altogether.
        if (!panel->mask().isEmpty()) p.setClipRegion(panel->mask());
        p.drawImage(QPointF(0, 0), shot);
        p.restore();
    }
};

TEST(PanelScreens, GlassAtThreeFrostLevelsTranslucentAndShaped) {
    // Columns are 460 apart and rows 680, which is the panel's 420 × 640 plus a gap of 40. With a
    // margin of 20 on every side this gives 1400 × 1380.
    const QSize logical(3 * 460 + 20, 2 * 680 + 20);
    QImage image = canvas(logical);
    QPainter p(&image);
    paintBackdrop(p, QRectF(QPointF(0, 0), logical));
    const double levels[] = {0, 70, 100};
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 3; ++i) {
            // The upper row has a running compositor, the lower one has none.
            PanelRig rig(levels[i], row == 0);
            // Covers only the call to show(), so the panel appears in its final place without the
            // scheduler being advanced. The setting is global and must not reach SlideFrames.
            setReduceMotion(true);
            rig.controller->show();
            setReduceMotion(false);
            EXPECT_EQ(rig.controller->panel()->size(), QSize(420, 640));
            rig.draw(p, QPointF(20 + i * 460, 20 + row * 680));
            rig.controller->close();
        }
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    save(image, "panel-glass.png", logical);
}

TEST(PanelScreens, SlideFrames) {
    const double times[] = {0, 0.03, 0.07, 0.11, 0.22};
    const QSize logical(5 * 440 + 20, 660);
    QImage image = canvas(logical);
    QPainter p(&image);
    paintBackdrop(p, QRectF(QPointF(0, 0), logical));
    PanelRig rig(70, true);
    // Reduced motion stays off here, unlike in the glass test, so the slide starts and moves only
    // as far as the scheduler is advanced.
    rig.controller->show();
    double now = 0;
    for (int i = 0; i < 5; ++i) {
        // The times count from the start of the slide, but advance() takes a step, hence the
        // difference: the steps are 0, 0.03, 0.04, 0.04 and 0.11 s.
        rig.scheduler.advance(times[i] - now);
        now = times[i];
        rig.draw(p, QPointF(20 + i * 440, 0));
        p.setPen(Qt::white);
        p.setFont(Theme::caption());
        p.drawText(QPointF(20 + i * 440, 656), QString("%1 s").arg(times[i]));
    }
    p.end();
    save(image, "panel-slide.png", logical);
}

TEST(PanelScreens, DockAtThreeFrostLevelsWithEveryButtonState) {
    // Three dock rows of 90 and then 140 for the row of panel actions, which begins at y = 310.
    const QSize logical(760, 3 * 90 + 140);
    QImage image = canvas(logical);
    QPainter p(&image);
    paintBackdrop(p, QRectF(QPointF(0, 0), logical));
    const double levels[] = {0, 70, 100};
    for (int i = 0; i < 3; ++i) {
        NotchDockBar dock(levels[i], 6, 6);
        // setDown() gives the pressed look without a click, so no button's action is triggered.
        auto add = [&](DockPillButton* b, bool down) {
            dock.addWidget(b);
            if (down) b->setDown(true);
        };
        add(new DockPillButton({"Active", std::nullopt, std::nullopt}, {false, true}), false);
        add(new DockPillButton({"Pressed", std::nullopt, std::nullopt}, {false, true}), true);
        add(new DockPillButton({"Idle", std::nullopt, std::nullopt}, {false, false}), false);
        add(new DockPillButton({"Pressed", std::nullopt, std::nullopt}, {false, false}), true);
        add(new DockPillButton({"", Glyph::setting, std::nullopt}, {true, false}), false);
        add(new DockPillButton({"", Glyph::moon, std::nullopt}, {true, true}), false);
        // The dock is never shown, so nothing else sizes it. Both the rendering and the position
        // of the label beside it need its final width.
        dock.adjustSize();
        dock.render(&p, QPoint(20, 10 + i * 90), QRegion(), QWidget::DrawChildren);
        p.setPen(Qt::white);
        p.drawText(QPointF(dock.width() + 30, 50 + i * 90), QString("frost %1").arg(levels[i]));
    }
    // Panel actions on a dark row: idle, pressed, disabled.
    QWidget row;
    screens::darkBackground(row);
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* idle = new PanelActionButton({"Quit app", std::nullopt, std::nullopt});
    auto* pressed = new PanelActionButton({"Pressed", std::nullopt, std::nullopt});
    auto* disabled = new PanelActionButton({"Disabled", std::nullopt, std::nullopt});
    auto* icon = new PanelActionButton({"", Glyph::stop, std::nullopt});
    // The fourth button has only a glyph, so the row also shows how an action without text is
    // sized next to those with one.
    disabled->setEnabled(false);
    for (auto* b : {idle, pressed, disabled, icon}) layout->addWidget(b);
    layout->addStretch();
    row.resize(720, 48);
    pressed->setDown(true);
    // Rendered with the default flags, unlike the docks above, because the row's own dark
    // background has to be in the picture.
    row.render(&p, QPoint(20, 3 * 90 + 40));
    p.end();
    save(image, "kit-dock.png", logical);
}

TEST(PanelScreens, MarkThroughItsSweepAtThreeSizes) {
    const double times[] = {0, 0.3, 0.935, 1.5, 1.8};
    const qreal sizes[] = {16, 32, 64};
    // Tiles are 80 apart and each mark is centred in a 64 square: at size 16 the inset is (64 -
    // 16) / 2 = 24, so the first mark starts at (44, 44), while the one of 64 fills its square.
    const QSize logical(6 * 80 + 20, 3 * 80 + 20);
    QImage image = canvas(logical);
    image.fill(Theme::window());
    QPainter p(&image);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            const qreal s = sizes[r];
            const QRectF tile(20 + c * 80 + (64 - s) / 2, 20 + r * 80 + (64 - s) / 2, s, s);
            // The first five columns take a time from the table. The sixth passes none, which
            // shows the mark at rest beside its sweep, and also keeps the index inside the array
            // of five.
            KestravineMark::paint(p, tile, c < 5 ? std::optional<double>(times[c]) : std::nullopt);
        }
    }
    p.end();
    save(image, "kit-mark-sweep.png", logical);
}

} // namespace
} // namespace kv

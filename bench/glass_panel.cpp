// Frame costs of the animated kit views: one frame of the brand mark's sweep at 64 pixels, and one
// mid-slide frame of a 420 × 640 glass panel (layout at the eased progress, then painting the window).
#include "BenchApplication.h"
#include "IdleScheduler.h"
#include "../tests/support/FakeScreens.h"

#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/KestravineMark.h"
#include "kit/NotchDockBar.h"
#include "kit/DockButtons.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using namespace kv;

using bench::ensureApplication;

using bench::IdleScheduler;

void BM_MarkFrame64(benchmark::State& state) {
    ensureApplication();
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    double t = 0.2;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        KestravineMark::paint(p, QRectF(0, 0, 64, 64), t);
        t = t > 1.8 ? 0.2 : t + 1.0 / 24; // through the lit part of the sweep
    }
}
BENCHMARK(BM_MarkFrame64)->Unit(benchmark::kMicrosecond);

void BM_MidSlideGlassFrame(benchmark::State& state) {
    ensureApplication();
    IdleScheduler scheduler;
    test::FakeScreens screens;
    screens.screens = {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 0}};
    screens.mainScreen = screens.screens.front();
    test::FakeCompositor compositor;
    compositor.running = state.range(0) != 0;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addStretch();
    auto* dock = new NotchDockBar(70, 6, 6);
    dock->addWidget(new DockPillButton({"History", Glyph::history, std::nullopt}, {false, true}));
    dock->addWidget(new DockPillButton({"", Glyph::setting, std::nullopt}, {true, false}));
    column->addWidget(dock, 0, Qt::AlignHCenter);
    content->setFixedSize(420, 640);
    GlassPanelController controller(content, GlassPanelPorts{&Clock::system(), &scheduler, &screens, &compositor});
    controller.placement = [](QSizeF) { return std::optional<QPointF>(QPointF(100, 0)); };
    controller.show();

    QImage frame(420, 640, QImage::Format_ARGB32_Premultiplied);
    // Around the given progress: 50 % is opaque, 15 % still fading in.
    const qreal centre = qreal(state.range(1)) / 100;
    qreal progress = centre;
    for (auto _ : state) {
        controller.layoutContent(QSizeF(420, 640), progress);
        frame.fill(Qt::transparent);
        controller.panel()->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        progress = progress > centre + 0.1 ? centre - 0.1 : progress + 0.01; // moving, as the slide does
    }
    controller.close();
}
BENCHMARK(BM_MidSlideGlassFrame)
    ->ArgsProduct({{1, 0}, {50, 15}})
    ->ArgNames({"composited", "progress"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

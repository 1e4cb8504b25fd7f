// Renders the badges, chips, app icons and activity rows offscreen into KV_SCREENS_DIR, on the
// panels' dark background. Fails only when a render fails or comes out at the wrong size.
#include "ScreenCanvas.h"

#include "kit/ActivityRows.h"
#include "kit/Badges.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Builds one column of badges, chips, icons and rows on an unshown host widget, then renders it to
// a single image. The event helper gives events the same fixed start, so the times don't vary with
// the clock, and the test then adjusts fields for each case. A negative length is allowed and puts
// the end before the start.
WatchEvent event(std::optional<Sensor> sensor, std::optional<QString> app, int seconds) {
    WatchEvent e;
    e.sensor = sensor;
    e.appName = std::move(app);
    e.start = Date(std::chrono::seconds(1'741'944'413));
    e.end = e.start + std::chrono::seconds(seconds);
    return e;
}

TEST(RowScreens, BadgesChipsIconsAndRows) {
    // Owns the whole tree: layouts reparent the widgets added to them, so the bare `new`s below
    // are freed with this stack object.
    QWidget host;
    screens::darkBackground(host);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* badges = new QHBoxLayout;
    for (BadgeKind k : {BadgeKind::firstTime, BadgeKind::trusted, BadgeKind::away}) badges->addWidget(new BadgeView(k));
    auto* chips = new QHBoxLayout;
    column->addLayout(chips);
    for (auto s : {std::optional<Sensor>(Sensor::mic), std::optional<Sensor>(Sensor::camera),
                   std::optional<Sensor>(Sensor::location), std::optional<Sensor>(Sensor::screen),
                   std::optional<Sensor>()})
        chips->addWidget(new SensorChip(s));
    chips->addStretch();
    badges->addStretch();
    // Index 0 puts the badges above the chips, whose row is already in the column. Only now do the
    // badges get the host as parent.
    column->insertLayout(0, badges);

    // An accented first letter, a first character that takes two UTF-16 units, and a null name.
    for (const QString& name : {QString::fromUtf8("élan"), QString::fromUtf8("\U0001F600 smile"), QString()}) {
        auto* icons = new QHBoxLayout;
        for (qreal size : {16.0, 24.0, 32.0, 48.0}) icons->addWidget(new AppIconView(std::nullopt, name, size), 0, Qt::AlignBottom);
        icons->addStretch();
        column->addLayout(icons);
    }
    column->addWidget(new ZfDivider);

    WatchEvent first = event(Sensor::camera, "Zoom", 754);
    first.firstTime = true;
    WatchEvent live = event(Sensor::mic, "FaceTime", 0);
    // No end at all, unlike a zero-length event, whose end equals its start.
    live.end.reset();
    WatchEvent interrupted = event(Sensor::screen, "A very long application name that will not fit into the row at all, however wide", 30);
    interrupted.interrupted = true;
    // Ends 30 seconds before it starts and has no app name.
    WatchEvent backwards = event(Sensor::location, std::nullopt, -30);
    column->addWidget(new RecentRow(first));
    column->addWidget(new RecentRow(live));
    column->addWidget(new RecentRow(interrupted));
    column->addWidget(new RecentRow(backwards));
    column->addWidget(new ZfDivider);

    WatchEvent usb = event(std::nullopt, std::nullopt, 0);
    usb.device = DeviceKind::usb;
    usb.title = "USB drive attached";
    usb.detail = "SanDisk Ultra \u00B7 64 GB";
    // Title and detail stay unset, so the row has only the device kind to go on.
    WatchEvent bare = event(std::nullopt, std::nullopt, 0);
    bare.device = DeviceKind::keyboard;
    WatchEvent shot = event(std::nullopt, std::nullopt, 0);
    shot.device = DeviceKind::screenshot;
    shot.title = "Screenshot saved";
    shot.detail = "Screenshot 2025-03-14 at 09.26.53 with a very long file name.png";
    // A sensor event with no device set, passed to the device row as well.
    WatchEvent sensor = event(Sensor::mic, "Zoom", 10);
    for (const WatchEvent& e : {usb, bare, shot, sensor}) column->addWidget(new DeviceEventRow(e));
    column->addStretch();

    const QSize logical(440, 640);
    host.resize(logical);
    QImage image = screens::canvas(logical, Theme::window());
    host.render(&image);
    // The layout's minimum includes the 16-pixel side margins, so the long texts must fit in 440 -
    // 32 = 408 without forcing the column wider.
    EXPECT_LE(host.minimumSizeHint().width(), logical.width());
    screens::save(image, "kit-rows.png", logical);
}

} // namespace
} // namespace kv

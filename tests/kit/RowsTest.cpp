/*
 * Checks the kit's sensor styles, badges, icon tiles and event rows in two ways: by comparing the
 * text, glyphs and sizes their functions return, and by painting them into an image and counting
 * pixels near a theme colour. The row tests start from the event session() builds and change the
 * fields a case is about. To look for a badge, renderWidget() draws a widget without showing a
 * window and countColour() searches the result. Presence is tested with a loose lower bound,
 * absence with a count of exactly zero.
 */
#include "kit/ActivityRows.h"
#include "kit/Badges.h"
#include "kit/SensorStyle.h"
#include "kit/Theme.h"

#include "core/Fmt.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Builds a finished camera session of 75 seconds. An argument left out stays nullopt, which is not
// the same as an empty string: the name cases below depend on that difference.
WatchEvent session(std::optional<QString> app = std::nullopt, std::optional<QString> title = std::nullopt,
                   std::optional<QString> bundle = std::nullopt) {
    WatchEvent e;
    e.sensor = Sensor::camera;
    e.appName = std::move(app);
    e.title = std::move(title);
    e.bundleID = std::move(bundle);
    // The start is fixed because the caption test calls session() twice and needs both events to
    // start at the same moment.
    e.start = Date(std::chrono::seconds(1'741'944'413));
    e.end = e.start + std::chrono::seconds(75);
    return e;
}

// Counts the pixels whose red, green and blue each lie within the tolerance, bounds included: with
// 8, a red of 200 matches 192 to 208. Alpha is not compared, so a fully transparent pixel counts
// as black.
int countColour(const QImage& image, QColor colour, int tolerance = 8) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

QImage renderWidget(QWidget& w, QSize size) {
    w.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill must come before the drawing.
    image.fill(Theme::window());
    // DrawChildren without DrawWindowBackground leaves the widget's own background out, so the
    // fill shows wherever nothing is painted.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(SensorStyle, OneTableForEveryView) {
    const struct {
        std::optional<Sensor> sensor;
        Glyph glyph;
        QRgb colour;
        const char* word;
    } rows[] = {
        {Sensor::mic, Glyph::mic, qRgb(0xFF, 0xE2, 0x52), "Mic"},
        {Sensor::camera, Glyph::camera, qRgb(0x30, 0xD1, 0x58), "Camera"},
        {Sensor::location, Glyph::location, qRgb(0x0A, 0x84, 0xFF), "Location"},
        {Sensor::screen, Glyph::screen, qRgb(0xFF, 0x45, 0x3A), "Screen"},
        {std::nullopt, Glyph::lid, Theme::textSecondary().rgb(), "Device"},
    };
    for (const auto& r : rows) {
        const SensorStyle& s = sensorStyle(r.sensor);
        EXPECT_EQ(s.glyph, r.glyph);
        // QColor::rgb() reports full opacity whatever the alpha, so this compares red, green and
        // blue only.
        EXPECT_EQ(s.color.rgb(), r.colour);
        EXPECT_EQ(s.word, r.word);
        // The device row has no Sensor to dereference, so shortName() is asked only about the real
        // ones.
        if (r.sensor) {
            EXPECT_EQ(shortName(*r.sensor), r.word);
        }
    }
}

TEST(Badges, KindsAndMeasures) {
    const struct {
        BadgeKind kind;
        const char* text;
    } rows[] = {{BadgeKind::firstTime, "First seen"}, {BadgeKind::trusted, "Muted"}, {BadgeKind::away, "Away"}};
    for (const auto& r : rows) {
        EXPECT_EQ(BadgeView::text(r.kind), r.text);
        // The text width is rounded up to a whole pixel before the margin is added: an advance of
        // 40.3 gives 41, and a badge of 53 by 16.
        const qreal text = std::ceil(QFontMetricsF(Theme::microStrong()).horizontalAdvance(r.text));
        EXPECT_EQ(BadgeView::sizeFor(r.kind), QSizeF(text + 12, 16));
    }
    EXPECT_EQ(SensorChip::sizeFor(Sensor::mic).height(), 18);
    EXPECT_EQ(BadgeView::kCornerRadius, 4);
    EXPECT_EQ(SensorChip::kCornerRadius, 4);
    EXPECT_EQ(AppIconView::kCornerRadius, 6);

    BadgeView badge(BadgeKind::firstTime);
    EXPECT_GT(countColour(renderWidget(badge, badge.sizeHint()), Theme::danger()), 100);
    ZfDivider divider;
    EXPECT_EQ(divider.sizeHint().height(), 1);
}

// The letter is the first grapheme cluster in upper case, not the first QChar. The family emoji
// takes eight UTF-16 units and must come back whole. An "e" with a combining accent stays two code
// points, since QString's comparison tells it from the single "É".
TEST(AppIconView, PlaceholderLetterIsTheFirstCharacterAsSeen) {
    const struct {
        QString name;
        QString letter;
    } cases[] = {
        {"safari", "S"},
        {QString::fromUtf8("élan"), QString::fromUtf8("É")},
        {QString::fromUtf8("e\u0301lan"), QString::fromUtf8("E\u0301")},             // combining accent
        {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 Family"),      // one cluster, five code points
         QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
        {QString::fromUtf8("\U0001D49C bc"), QString::fromUtf8("\U0001D49C")},         // outside the BMP: not half a pair
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AppIconView::placeholderLetter(c.name), c.letter) << c.name.toStdString();
}

TEST(AppIconView, IconOrLetterTileOrBareTile) {
    auto draw = [](const std::optional<QImage>& icon, const QString& name) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        // The corner check below reads an alpha of 0, which holds only if the image starts out
        // transparent.
        image.fill(Qt::transparent);
        QPainter p(&image);
        AppIconView::paint(p, QRectF(0, 0, 48, 48), icon, name);
        return image;
    };
    // An icon of one solid colour keeps that colour when scaled from 16 to 48, so the samples can
    // be compared exactly.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QImage withIcon = draw(red, "Safari");
    EXPECT_EQ(withIcon.pixelColor(24, 24), QColor(Qt::red));
    EXPECT_EQ(withIcon.pixelColor(1, 1), QColor(Qt::red)); // stretched, not clipped to a tile

    const QImage letter = draw(std::nullopt, "Unknown");
    EXPECT_EQ(qAlpha(letter.pixel(0, 0)), 0); // rounded corner
    // The wider tolerance takes in glyph edges blended with the tile. The zero count on the bare
    // tile, at the same tolerance, shows that the tile itself does not match.
    EXPECT_GT(countColour(letter, Theme::textPrimary(), 30), 20);
    const QImage bare = draw(std::nullopt, "");
    EXPECT_EQ(countColour(bare, Theme::textPrimary(), 30), 0);
    EXPECT_EQ(bare.pixelColor(24, 24).rgb(), Theme::appIcon().rgb());
    // An identifier whose icon cannot be found gives the letter tile.
    EXPECT_FALSE(AppIconView::iconFor(QString("com.example.nowhere")).has_value());
    EXPECT_FALSE(AppIconView::iconFor(std::nullopt).has_value());
}

// The name falls back from app name to title to bundle identifier to "Unknown", going by whether a
// value is present and not by whether it has text.
TEST(RecentRow, NameTrailingTextAndCaption) {
    const struct {
        WatchEvent event;
        QString name;
    } names[] = {
        {session("Safari", "Title", "com.apple.Safari"), "Safari"},
        {session(std::nullopt, "Title", "com.apple.Safari"), "Title"},
        {session(std::nullopt, std::nullopt, "com.apple.Safari"), "com.apple.Safari"},
        {session(), "Unknown"},
        {session(QString(""), "Title"), ""}, // present but empty: kept
    };
    for (const auto& n : names) EXPECT_EQ(RecentRow::displayName(n.event), n.name);

    WatchEvent interrupted = session("A");
    interrupted.interrupted = true;
    WatchEvent live = session("A");
    live.end.reset();
    WatchEvent backwards = session("A");
    // The end lies 30 seconds before the start, and the row must show a duration of 0 instead of
    // -30.
    backwards.end = backwards.start - std::chrono::seconds(30);
    WatchEvent notInterrupted = session("A");
    notInterrupted.interrupted = false;
    const struct {
        WatchEvent event;
        QString text;
    } trailing[] = {
        {interrupted, "Unknown"}, {live, "Live"}, {backwards, Fmt::duration(0)},
        {session("A"), Fmt::duration(75)}, {notInterrupted, Fmt::duration(75)},
    };
    for (const auto& t : trailing) EXPECT_EQ(RecentRow::trailingText(t.event), t.text);
    EXPECT_EQ(RecentRow::caption(session("A")), "Camera \u00B7 " + Fmt::when(session("A").start));
    WatchEvent device = session("A");
    // Without a sensor the caption takes the word "Device", as in the style table above.
    device.sensor.reset();
    EXPECT_TRUE(RecentRow::caption(device).startsWith("Device \u00B7 "));
}

TEST(RecentRow, OnlyFirstTimeSessionsCarryTheBadge) {
    WatchEvent first = session("Zoom");
    first.firstTime = true;
    RecentRow badged(first), plain(session("Zoom"));
    EXPECT_GT(countColour(renderWidget(badged, QSize(360, badged.sizeHint().height())), Theme::danger()), 100);
    // The zero holds only while nothing else in the row comes within 8 of the danger colour, the
    // sensor's own colour included.
    EXPECT_EQ(countColour(renderWidget(plain, QSize(360, plain.sizeHint().height())), Theme::danger()), 0);
    WatchEvent away = session("Zoom");
    away.whileAway = true;
    RecentRow awayRow(away);
    EXPECT_EQ(countColour(renderWidget(awayRow, QSize(360, awayRow.sizeHint().height())), Theme::info()), 0);
    EXPECT_GE(plain.sizeHint().height(), 24 + 8);
}

TEST(DeviceEventRow, GlyphTitleAndAConstantHeight) {
    const struct {
        std::optional<DeviceKind> device;
        Glyph glyph;
    } glyphs[] = {
        {DeviceKind::lid, Glyph::lid}, {DeviceKind::keyboard, Glyph::keyboard}, {DeviceKind::pointer, Glyph::pointer},
        {DeviceKind::powerIn, Glyph::plug}, {DeviceKind::powerOut, Glyph::plug}, {DeviceKind::usb, Glyph::usb},
        {DeviceKind::screenshot, Glyph::screen}, {DeviceKind::screenRecordingFile, Glyph::screen}, {std::nullopt, Glyph::lid},
    };
    for (const auto& g : glyphs) {
        // The event keeps its camera sensor, yet the case without a device expects the lid: the
        // glyph follows the device kind alone.
        WatchEvent e = session();
        e.device = g.device;
        EXPECT_EQ(DeviceEventRow::glyph(e), g.glyph);
    }
    WatchEvent bare = session();
    bare.sensor.reset();
    bare.device = DeviceKind::usb;
    WatchEvent full = bare;
    full.title = "USB drive attached";
    full.detail = "SanDisk Ultra · 64 GB";
    EXPECT_EQ(DeviceEventRow::title(bare), "Activity");
    // The row with neither title nor detail must be as tall as the one with both.
    EXPECT_EQ(DeviceEventRow(bare).sizeHint().height(), DeviceEventRow(full).sizeHint().height());
}

} // namespace
} // namespace kv

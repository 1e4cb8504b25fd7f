#include "shell/StatusIcon.h"

#include "kit/Theme.h"
#include "shell/SquareStatusIcon.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace kv;

namespace {

QColor pixel(const QImage& image, qreal x, qreal y) {
    return image.pixelColor(int(x * StatusIcon::kScale), int(y * StatusIcon::kScale));
}

// A point well inside the mark's body, in logical pixels.
constexpr qreal kMarkX = 8.75, kMarkY = 12.5;
// The centre of the n-th dot after the mark.
constexpr qreal dotCentre(int n) { return 18 + 9 * n + 3; }

TEST(StatusIcon, WidthAndPixelSizeFollowTheMarkAndTheDots) {
    struct Case {
        std::vector<Sensor> active;
        bool showMark;
        bool limited;
        int width;
    } cases[] = {
        {{}, true, false, 14},                                  // the mark alone
        {{}, true, true, 24},                                   // mark and the orange dot
        {{Sensor::camera, Sensor::location}, true, false, 33},  // mark and two dots
        {{Sensor::mic, Sensor::camera}, false, false, 15},      // two dots, no mark
        {{Sensor::camera}, false, false, 6},                    // one dot
        {{Sensor::mic, Sensor::screen}, true, true, 42},        // mark, two dots, orange
        {{}, false, false, 6},                                  // nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const StatusImage icon = StatusIcon::image(c.active, c.showMark, false, c.limited);
        EXPECT_EQ(StatusIcon::width(int(c.active.size() + c.limited), c.showMark), c.width);
        EXPECT_EQ(icon.image.size(), QSize(2 * c.width, 36));
        EXPECT_EQ(icon.image.devicePixelRatio(), 2.0);
    }
}

TEST(StatusIcon, OnlyTheIdleMarkIsATemplateAndItIgnoresDarkness) {
    const StatusImage light = StatusIcon::image({}, true, false, false);
    const StatusImage dark = StatusIcon::image({}, true, true, false);
    EXPECT_TRUE(light.isTemplate);
    EXPECT_EQ(light.image.cacheKey(), dark.image.cacheKey()); // one cached image for both
    EXPECT_EQ(pixel(light.image, kMarkX, kMarkY), QColor(Qt::black));

    EXPECT_FALSE(StatusIcon::image({}, true, false, true).isTemplate);
    EXPECT_FALSE(StatusIcon::image({Sensor::mic}, true, false, false).isTemplate);
    EXPECT_FALSE(StatusIcon::image({Sensor::mic}, false, false, false).isTemplate);
}

TEST(StatusIcon, WithoutMarkOrDotsTheImageIsEmpty) {
    const StatusImage icon = StatusIcon::image({}, false, false, false);
    EXPECT_FALSE(icon.isTemplate);
    ASSERT_EQ(icon.image.size(), QSize(12, 36));
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(icon.image.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

TEST(StatusIcon, DotsTakeTheSensorColoursThenOrangeAndTheMarkFollowsDarkness) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const StatusImage icon = StatusIcon::image({Sensor::mic, Sensor::screen}, true, dark, true);
        EXPECT_EQ(pixel(icon.image, dotCentre(0), 9), QColor(0xFF, 0xE2, 0x52));
        EXPECT_EQ(pixel(icon.image, dotCentre(1), 9), QColor(0xFF, 0x45, 0x3A));
        EXPECT_EQ(pixel(icon.image, dotCentre(2), 9), dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00));
        // Between the dots and above them nothing is drawn.
        EXPECT_EQ(pixel(icon.image, dotCentre(0) + 4.5, 9).alpha(), 0);
        EXPECT_EQ(pixel(icon.image, dotCentre(0), 2).alpha(), 0);

        const QColor mark = pixel(icon.image, kMarkX, kMarkY);
        if (dark) {
            EXPECT_EQ(mark, QColor(Qt::white));
        } else {
            EXPECT_EQ(mark.alpha(), 217); // black at 0.85
            EXPECT_EQ(mark.red() + mark.green() + mark.blue(), 0);
        }
    }
    // Without the mark the first dot starts at the left edge.
    const StatusImage dots = StatusIcon::image({Sensor::camera, Sensor::location}, false, false, false);
    EXPECT_EQ(pixel(dots.image, 3, 9), QColor(0x30, 0xD1, 0x58));
    EXPECT_EQ(pixel(dots.image, 12, 9), QColor(0x0A, 0x84, 0xFF));
}

TEST(StatusIcon, CacheStartsAgainAfterMoreThan32Variants) {
    // Walk through fresh variants until the cache empties: it holds at most 33, then starts again.
    std::size_t largest = 0;
    bool emptied = false;
    int variants = 0;
    for (int mask = 0; mask < 16 && !emptied; ++mask)
        for (int flags = 0; flags < 8 && !emptied; ++flags) {
            std::vector<Sensor> active;
            for (int i = 0; i < 4; ++i)
                if (mask & (1 << i)) active.push_back(kAllSensors[i]);
            const std::size_t before = StatusIcon::cacheSize();
            const StatusImage first = StatusIcon::image(active, flags & 1, flags & 2, flags & 4);
            const std::size_t after = StatusIcon::cacheSize();
            ++variants;
            if (after < before) {
                EXPECT_EQ(before, StatusIcon::kCacheLimit + 1);
                EXPECT_EQ(after, 1u);
                emptied = true;
            }
            largest = std::max(largest, after);
            // A hit hands back the very image rendered before.
            EXPECT_EQ(StatusIcon::image(active, flags & 1, flags & 2, flags & 4).image.cacheKey(),
                      first.image.cacheKey());
        }
    EXPECT_TRUE(emptied) << variants;
    EXPECT_EQ(largest, StatusIcon::kCacheLimit + 1);
}

} // namespace

namespace {

// The rows of `image` holding pixels of at least half opacity that are not the badge's: the mark's
// top and bottom.
std::pair<int, int> markRows(const QImage& image, const QRectF& badge) {
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (badge.adjusted(-2, -2, 2, 2).contains(QPointF(x + 0.5, y + 0.5))) continue;
            if (image.pixelColor(x, y).alphaF() < 0.5) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return {top, bottom};
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 10 && std::abs(a.green() - b.green()) <= 10 &&
           std::abs(a.blue() - b.blue()) <= 10 && a.alpha() >= 245;
}

} // namespace

TEST(StatusIcon, TheTraysSquareFormKeepsTheMarkAtFullHeightAndEachColourInItsSlice) {
    const QColor mic(0xFF, 0xE2, 0x52), camera(0x30, 0xD1, 0x58), location(0x0A, 0x84, 0xFF), screen(0xFF, 0x45, 0x3A);
    const QColor orange = Theme::systemOrange().resolve(Appearance::dark);
    struct Case {
        const char* what;
        std::vector<Sensor> active;
        bool showMark;
        bool limited;
        std::vector<QColor> colours;
    } cases[] = {
        {"idle", {}, true, false, {}},
        {"waiting", {}, true, true, {orange}},
        {"camera", {Sensor::camera}, true, false, {camera}},
        {"four sensors", {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, true, false,
         {mic, camera, location, screen}},
        {"four and limited", {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, true, true,
         {mic, camera, location, screen, orange}},
        {"camera without the mark", {Sensor::camera}, false, false, {camera}},
        {"mic and screen without the mark", {Sensor::mic, Sensor::screen}, false, false, {mic, screen}},
    };
    for (const Case& c : cases) {
        const StatusImage icon = StatusIcon::image(c.active, c.showMark, true, c.limited);
        ASSERT_EQ(icon.square.size(), SquareStatusIcon::kSizes.size()) << c.what;
        for (std::size_t i = 0; i < icon.square.size(); ++i) {
            const int side = SquareStatusIcon::kSizes[i];
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(side));
            const QImage& image = icon.square[i];
            ASSERT_EQ(image.size(), QSize(side, side));
            const QRectF badge = SquareStatusIcon::badgeRect(side, c.showMark, int(c.colours.size()));
            const auto [top, bottom] = markRows(image, c.colours.empty() ? QRectF() : badge);
            if (c.showMark) {
                // The mark spans the square's height whatever the badge holds.
                EXPECT_LE(top, 1);
                EXPECT_GE(bottom, side - 2);
            } else {
                EXPECT_EQ(bottom, -1); // nothing but the badge
            }
            // Each colour fills its own slice, clockwise from the top, at a size that reads: the
            // middle of the slice shows it, and so does a good part of the slice's area.
            const int n = int(c.colours.size());
            for (int k = 0; k < n; ++k) {
                const qreal mid = (n == 1 ? 0.0 : (k + 0.5) * 2 * M_PI / n);
                const qreal r = n == 1 ? 0 : badge.width() * 0.27;
                const QPointF at = badge.center() + QPointF(r * std::sin(mid), -r * std::cos(mid));
                EXPECT_TRUE(near(image.pixelColor(at.toPoint()), c.colours[std::size_t(k)]))
                    << "slice " << k << " at " << at.x() << "," << at.y();
                int matching = 0;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) matching += near(image.pixelColor(x, y), c.colours[std::size_t(k)]);
                const qreal slice = M_PI * badge.width() * badge.width() / 4 / n;
                EXPECT_GE(matching, slice * 0.45) << "slice " << k;
            }
        }
    }
}

TEST(StatusIcon, TheSquareIdleMarkIsATemplateInBlack) {
    const StatusImage icon = StatusIcon::image({}, true, true, false);
    ASSERT_TRUE(icon.isTemplate);
    for (const QImage& image : icon.square) {
        // The same point of the mark's body as in the menu-bar image.
        const QColor body = image.pixelColor(int(image.width() * 8.75 / 14), int(image.height() * 10.5 / 14));
        EXPECT_EQ(body.rgb() & 0xFFFFFF, 0u) << image.width();
        EXPECT_GT(body.alphaF(), 0.9) << image.width();
    }
}

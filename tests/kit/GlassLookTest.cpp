#include "kit/GlassSurface.h"
#include "kit/GlassTint.h"
#include "kit/NotchShape.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(NotchShape, TinyRectanglesHaveNoSilhouetteAndNoMask) {
    for (const QSizeF s : {QSizeF(2, 2), QSizeF(2, 300), QSizeF(300, 2), QSizeF(0, 0)}) {
        EXPECT_TRUE(notchPath(QRectF(QPointF(), s), 24, true).isEmpty());
        EXPECT_FALSE(notchMaskImage(s, 24).has_value());
    }
    EXPECT_FALSE(notchPath(QRectF(0, 0, 3, 3), 24, true).isEmpty());
}

TEST(NotchShape, FlareAndBottomRadii) {
    const struct {
        QSizeF size;
        qreal flare, bottom;
    } cases[] = {
        {{300, 326}, 10, 24}, {{60, 100}, 10, 20}, {{30, 100}, 5, 10}, {{300, 12}, 4, 8}, {{20, 3}, 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(notchFlareRadius(c.size), c.flare) << c.size.width() << "x" << c.size.height();
        EXPECT_DOUBLE_EQ(notchBottomRadius(c.size, 24), c.bottom) << c.size.width() << "x" << c.size.height();
    }
}

TEST(NotchShape, SilhouetteOutline) {
    const QPainterPath closed = notchPath(QRectF(0, 0, 300, 326), 24, true);
    EXPECT_EQ(closed.boundingRect(), QRectF(0, 0, 300, 326));
    // The flare's arc centre is (0, 10): the point (10, 10) is on the outline, (8.66, 5) too.
    EXPECT_TRUE(closed.contains(QPointF(9.5, 5)));
    EXPECT_FALSE(closed.contains(QPointF(7.5, 5)));
    EXPECT_TRUE(closed.contains(QPointF(150, 0.5)));  // the straight top edge spans the full width
    EXPECT_FALSE(closed.contains(QPointF(12, 324)));  // rounded away at the bottom-left corner
    EXPECT_TRUE(closed.contains(QPointF(40, 324)));
    EXPECT_FALSE(closed.contains(QPointF(5, 100)));   // the sides stand in by the flare radius
    // The open form is the border: it starts at the top-left corner and ends at the top-right one.
    const QPainterPath open = notchPath(QRectF(0, 0, 300, 326), 24, false);
    EXPECT_EQ(open.elementAt(0), QPointF(0, 0));
    EXPECT_EQ(open.currentPosition(), QPointF(300, 0));
}

TEST(NotchShape, ArcToTangentRoundsAQuarterCornerAndFallsBackToALine) {
    QPainterPath p;
    p.moveTo(0, 0);
    arcToTangent(p, {10, 0}, {10, 10}, 4);
    EXPECT_NEAR(p.currentPosition().x(), 10, 1e-9);
    EXPECT_NEAR(p.currentPosition().y(), 4, 1e-9);
    EXPECT_NEAR(p.pointAtPercent(0.999).x(), 10, 0.05);

    QPainterPath straight;
    straight.moveTo(0, 0);
    arcToTangent(straight, {10, 0}, {20, 0}, 4); // no corner
    EXPECT_EQ(straight.currentPosition(), QPointF(10, 0));
    QPainterPath zero;
    zero.moveTo(0, 0);
    arcToTangent(zero, {10, 0}, {10, 10}, 0);
    EXPECT_EQ(zero.currentPosition(), QPointF(10, 0));
}

TEST(NotchShape, MaskImagePixels) {
    const QImage mask = *notchMaskImage(QSizeF(300, 326), 24);
    ASSERT_EQ(mask.size(), QSize(300, 326));
    auto alpha = [&](int x, int y) { return qAlpha(mask.pixel(x, y)); };
    EXPECT_EQ(alpha(150, 150), 255);
    EXPECT_EQ(qRed(mask.pixel(150, 150)), 0); // opaque black
    EXPECT_EQ(alpha(150, 0), 255);  // top edge, full width
    EXPECT_EQ(alpha(294, 0), 255);  // the flare widens the top row almost to the corner
    EXPECT_EQ(alpha(2, 5), 0);      // under the top-left flare
    EXPECT_EQ(alpha(297, 5), 0);    // under the top-right flare
    EXPECT_EQ(alpha(12, 323), 0);   // bottom-left corner rounded away
    EXPECT_EQ(alpha(287, 323), 0);  // bottom-right
    EXPECT_EQ(alpha(5, 200), 0);    // left of the side
    EXPECT_EQ(alpha(15, 200), 255);
}

TEST(GlassTint, FrostLevels) {
    const struct {
        double frost;
        std::array<qreal, 4> gradient;
        qreal fill;
    } cases[] = {
        {0, {0.99, 0.84, 0.28, 0.20}, 0.62},
        {70, {0.99, 0.924, 0.588, 0.536}, 0.858},
        {100, {0.99, 0.96, 0.72, 0.68}, 0.96},
        {-10, {0.99, 0.84, 0.28, 0.20}, 0.62},
        {130, {0.99, 0.96, 0.72, 0.68}, 0.96},
    };
    for (const auto& c : cases) {
        const GlassTint t = GlassTint::forFrost(c.frost);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(t.gradient[i].alphaF(), c.gradient[i], 0.003) << c.frost << " stop " << i;
        EXPECT_NEAR(t.frostFill.alphaF(), c.fill, 0.003) << c.frost;
        EXPECT_NEAR(t.border.alphaF(), 0.32, 0.003);
    }
    const GlassTint t = GlassTint::forFrost(70);
    EXPECT_EQ(t.gradient[0].rgb(), qRgb(4, 4, 6));
    EXPECT_EQ(t.gradient[1].rgb(), qRgb(7, 7, 11));
    EXPECT_EQ(t.gradient[2].rgb(), qRgb(12, 12, 18));
    EXPECT_EQ(t.gradient[3].rgb(), qRgb(17, 17, 24));
}

TEST(GlassSurface, BorderFadesOutTowardsTheTopAndStaysInsideTheSilhouette) {
    QImage image(QSize(300, 326), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        GlassSurface::paintGlass(p, image.size(), 24, GlassTint::forFrost(70), false);
    }
    auto lum = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // The left side's border near the bottom is brighter than near the top, and brighter than the glass.
    EXPECT_GT(lum(10, 280), lum(10, 30) + 10);
    EXPECT_GT(lum(10, 280), lum(60, 280) + 10);
    EXPECT_EQ(qAlpha(image.pixel(2, 5)), 0); // outside: nothing, the border's outer half included
    EXPECT_EQ(qAlpha(image.pixel(8, 200)), 0);
}

} // namespace
} // namespace kv

#include "kit/Glyph.h"
#include "kit/GlyphView.h"
#include "kit/KestravineLogo.h"
#include "kit/SVGPath.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kv {
namespace {

// The commands each part may use, per glyph, in drawing order.
struct Allowed {
    Glyph glyph;
    std::vector<std::pair<QString, bool>> parts; // (commands, evenOdd)
};

const std::vector<Allowed> kAllowed = {
    {Glyph::mic, {{"MCVZ", false}, {"MCLVZ", false}}},
    {Glyph::camera, {{"MCHVZ", false}, {"MCLVZ", false}}},
    {Glyph::location, {{"MCLZ", false}}},
    {Glyph::screen, {{"MCHVZ", true}, {"MCHZ", false}}},
    {Glyph::setting, {{"MCZ", false}, {"MCZ", true}}},
    {Glyph::quit, {{"MCLZ", true}}},
    {Glyph::history, {{"MCLVZ", true}}},
    {Glyph::stop, {{"MCHVZ", true}}},
    {Glyph::moon, {{"MCZ", false}}},
    {Glyph::shield, {{"MCLVZ", true}}},
    {Glyph::lid, {{"MCHVZ", false}, {"MCHVZ", false}}},
    {Glyph::keyboard, {{"MCHVZ", true}}},
    {Glyph::pointer, {{"MCHVZ", true}}},
    {Glyph::plug, {{"MCHVZ", false}}},
    {Glyph::usb, {{"MHVZ", true}, {"MCHVZ", false}}},
};

const std::map<Glyph, int> kSubpaths = {{Glyph::screen, 2}, {Glyph::quit, 2},    {Glyph::history, 2},
                                        {Glyph::stop, 2},   {Glyph::shield, 2},  {Glyph::keyboard, 6},
                                        {Glyph::pointer, 2}, {Glyph::usb, 3}};

// The letters a path-data string uses, and whether it keeps to the house format: absolute
// commands, the letter right before its first number, single spaces, at most six decimals.
QString lettersOf(const QString& d) {
    QString letters;
    for (QChar c : d)
        if (c.isLetter() && !letters.contains(c)) letters += c;
    return letters;
}

bool wellFormed(const QString& d) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        R"(([MLHVCQZ](-?\d+(\.\d{1,6})?( -?\d+(\.\d{1,6})?)*)?)( [MLHVCQZ](-?\d+(\.\d{1,6})?( -?\d+(\.\d{1,6})?)*)?)*)"));
    return form.match(d).hasMatch();
}

int subpathCount(const QString& d) { return int(d.count('M')); }

TEST(Glyph, NamesAndOrder) {
    ASSERT_EQ(kAllGlyphs.size(), 15u);
    EXPECT_EQ(kAllGlyphs.front(), Glyph::mic);
    EXPECT_EQ(kAllGlyphs.back(), Glyph::usb);
    for (Glyph g : kAllGlyphs) EXPECT_EQ(glyphFromString(toString(g)), g);
    EXPECT_EQ(glyphFromString("usb"), Glyph::usb);
    EXPECT_EQ(glyphFromString("Usb"), std::nullopt);
    EXPECT_EQ(glyphFromString(""), std::nullopt);
    EXPECT_EQ(toString(Glyph::setting), "setting");
}

TEST(Glyph, ArtworkParsesToItsEndWithItsAllowedCommandsAndFillRules) {
    for (const Allowed& a : kAllowed) {
        const auto svg = glyphSvg(a.glyph);
        ASSERT_EQ(svg.size(), a.parts.size()) << toString(a.glyph).toStdString();
        for (std::size_t i = 0; i < svg.size(); ++i) {
            const QString d = QString::fromLatin1(svg[i].d);
            const QString where = toString(a.glyph) + " part " + QString::number(i);
            const auto parsed = SVGPath::parseReporting(d);
            EXPECT_TRUE(parsed.complete) << where.toStdString() << " stops at " << parsed.stoppedAt;
            EXPECT_TRUE(wellFormed(d)) << where.toStdString();
            for (QChar c : lettersOf(d))
                EXPECT_TRUE(a.parts[i].first.contains(c)) << where.toStdString() << " uses " << c.toLatin1();
            EXPECT_EQ(svg[i].evenOdd, a.parts[i].second) << where.toStdString();
            // Outline points within the box (control points may reach a little outside).
            const QRectF bounds = parsed.path.boundingRect();
            EXPECT_GE(bounds.left(), -0.25) << where.toStdString();
            EXPECT_GE(bounds.top(), -0.25) << where.toStdString();
            EXPECT_LE(bounds.right(), 24.25) << where.toStdString();
            EXPECT_LE(bounds.bottom(), 24.25) << where.toStdString();
        }
        const auto sub = kSubpaths.find(a.glyph);
        if (sub != kSubpaths.end()) {
            // The part that carries the openings has the stated number of subpaths.
            int most = 0;
            for (const auto& part : svg) most = std::max(most, subpathCount(QString::fromLatin1(part.d)));
            EXPECT_EQ(most, sub->second) << toString(a.glyph).toStdString();
        }
    }
}

TEST(Glyph, PartsAreParsedOnceAndCached) {
    const auto& first = glyphParts(Glyph::shield);
    const auto& second = glyphParts(Glyph::shield);
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].evenOdd);
    EXPECT_FALSE(first[0].path.isEmpty());
}

QImage render(Glyph g, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    GlyphView{g, qreal(size)}.paint(p, QRectF(0, 0, size, size), Qt::black);
    return image;
}

int alphaAt(const QImage& image, QPointF unitPoint, qreal scale) {
    return qAlpha(image.pixel(int(unitPoint.x() * scale), int(unitPoint.y() * scale)));
}

TEST(GlyphView, EvenOddOpeningsStayTransparentAtTwiceTheSize) {
    // Points (in 24-unit space) inside an opening, and points on the solid around it.
    struct Probe {
        Glyph glyph;
        QPointF opening;
        QPointF solid;
    };
    const Probe probes[] = {
        {Glyph::screen, {12, 10.25}, {5, 10.25}},   // the panel's square opening
        {Glyph::setting, {9, 12}, {12, 5.6}},       // the gear's hole, between dot and ring
        {Glyph::shield, {11, 14.6}, {12, 5}},       // the check mark
        {Glyph::stop, {12, 12}, {12, 5}},
        {Glyph::quit, {12, 12}, {12, 4}},
        {Glyph::keyboard, {6.2, 9.7}, {4, 12.5}},
        {Glyph::pointer, {12, 8}, {8, 16}},
        {Glyph::usb, {10, 5.5}, {8, 3}},
    };
    for (const Probe& p : probes) {
        const QImage image = render(p.glyph, 48);
        EXPECT_EQ(alphaAt(image, p.opening, 2), 0) << toString(p.glyph).toStdString();
        EXPECT_EQ(alphaAt(image, p.solid, 2), 255) << toString(p.glyph).toStdString();
    }
}

TEST(GlyphView, FillsTheSquareItIsGiven) {
    // The 24-unit artwork at 48 px: nothing drawn outside the square, and the drawing reaches
    // over at least 18 of its 24 units (36 px).
    for (Glyph g : kAllGlyphs) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            GlyphView{g, 48}.paint(painter, QRectF(8, 8, 48, 48), Qt::black);
        }
        QRect ink;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (qAlpha(image.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
        EXPECT_TRUE(QRect(8, 8, 48, 48).contains(ink)) << toString(g).toStdString();
        EXPECT_GE(std::max(ink.width(), ink.height()), 36) << toString(g).toStdString();
    }
}

TEST(KestravineLogo, MarkAndRouteParseWhole) {
    const QString markData = QString::fromLatin1(KestravineLogo::kMarkData);
    const QString routeData = QString::fromLatin1(KestravineLogo::kRouteData);
    EXPECT_TRUE(SVGPath::parseReporting(markData).complete);
    EXPECT_TRUE(SVGPath::parseReporting(routeData).complete);
    EXPECT_TRUE(wellFormed(markData));
    EXPECT_TRUE(wellFormed(routeData));
    EXPECT_EQ(lettersOf(markData), "MHCVZ");
    EXPECT_EQ(lettersOf(routeData), "MHCVQ");
    EXPECT_EQ(&KestravineLogo::mark(), &KestravineLogo::mark());
    EXPECT_EQ(&KestravineLogo::route(), &KestravineLogo::route());
}

int subpathsOf(const QPainterPath& path) {
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isMoveTo()) ++count;
    return count;
}

TEST(KestravineLogo, MarkIsOneOutlineFillingTheBox) {
    const QPainterPath& mark = KestravineLogo::mark();
    EXPECT_EQ(QString::fromLatin1(KestravineLogo::kMarkData).count('M'), 1);
    EXPECT_TRUE(QString::fromLatin1(KestravineLogo::kMarkData).endsWith('Z'));
    // Once flattened into its filled area it is still one outline: no holes, no crossings.
    EXPECT_EQ(subpathsOf(mark.simplified()), 1);
    EXPECT_EQ(mark.boundingRect(), QRectF(0, 0, 80, 79));
}

TEST(KestravineLogo, RouteRunsThroughTheChannelFromTheTopRightEdge) {
    const QPainterPath& mark = KestravineLogo::mark();
    const QPainterPath& route = KestravineLogo::route();
    // From the right edge, high on it, to 4.5 units from the left edge.
    EXPECT_EQ(route.elementAt(0).x, 80);
    EXPECT_LT(route.elementAt(0).y, 79 / 4.0);
    const QRectF span = route.boundingRect();
    EXPECT_DOUBLE_EQ(span.left(), 4.5);
    EXPECT_DOUBLE_EQ(span.right(), 80);
    // It ends in a vertical run and then a short quadratic bend.
    const QString routeData = QString::fromLatin1(KestravineLogo::kRouteData);
    const QString beforeBend = routeData.left(routeData.indexOf('Q')).trimmed();
    EXPECT_EQ(routeData.count('Q'), 1);
    EXPECT_EQ(beforeBend.section(' ', -1).at(0), 'V');
    const qreal bend = 1 - SVGPath::parse(beforeBend).length() / route.length();
    EXPECT_GT(bend, 0);
    EXPECT_LT(bend, 0.15);

    auto inner = [&](qreal t, qreal distance) { // across the route, towards the body
        const qreal a = qDegreesToRadians(route.angleAtPercent(t)); // counter-clockwise, y up
        return route.pointAtPercent(t) + distance * QPointF(-std::sin(a), -std::cos(a));
    };
    for (qreal t = 0.05; t <= 1.0; t += 0.01) {
        // The band the route runs in holds a light a few units wide, all the way along...
        const QPointF at = route.pointAtPercent(t);
        for (int k = 0; k < 8; ++k) {
            const qreal a = k * std::numbers::pi / 4;
            EXPECT_TRUE(mark.contains(at + 3.5 * QPointF(std::cos(a), std::sin(a)))) << t << " at " << k;
        }
        // ...and an open groove runs beside it, parting the band from the body, up to the bend.
        if (t < 1 - bend) {
            EXPECT_FALSE(mark.contains(inner(t, 9))) << t;
        }
    }
    EXPECT_TRUE(mark.contains(inner(0.2, 4.5 + 9 + 3))); // the body beyond the groove
}

} // namespace
} // namespace kv

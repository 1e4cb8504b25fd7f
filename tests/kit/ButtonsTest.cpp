/*
 * Checks the buttons, their labels, the icon chip and the symbol font by measured sizes and by
 * pixels read back. Style and label values are built directly and asked for colours, icon and
 * size. Widgets are laid out in a shown host or rendered into a transparent image, where the alpha
 * of a pixel tells what the control itself drew. Expected label widths come from the theme's font
 * metrics instead of fixed numbers.
 */
#include "kit/IconChip.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ZfButtonStyle, ColoursByTone) {
    // The rows hold references; a colour returned by value would be kept alive by this brace
    // initialisation for as long as the array.
    const struct {
        ButtonTone tone;
        const QColor& fg;
        const QColor& bg;
    } rows[] = {{ButtonTone::primary, Theme::actionInk(), Theme::brandPrimary()},
                {ButtonTone::success, Theme::onSuccess(), Theme::success()},
                {ButtonTone::danger, Theme::onDanger(), Theme::danger()}};
    for (const auto& r : rows) {
        const ZfButtonStyle style{r.tone, false};
        EXPECT_EQ(style.foreground(), r.fg);
        EXPECT_EQ(style.background(), r.bg);
        EXPECT_EQ(style.font(), Theme::labelStrong());
    }
}

TEST(ZfButtonLabel, AGlyphWinsOverASymbol) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((ZfButtonLabel{"Clear", Glyph::stop, QString("trash")}.icon()), ZfButtonLabel::Icon::glyph);
    EXPECT_EQ((ZfButtonLabel{"Clear", std::nullopt, QString("trash")}.icon()), ZfButtonLabel::Icon::symbol);
    EXPECT_EQ((ZfButtonLabel{"Clear", std::nullopt, std::nullopt}.icon()), ZfButtonLabel::Icon::none);

    const QFont& font = Theme::labelStrong();
    // Rounded up as the label's own width is; a fractional advance would fail the exact
    // comparison.
    const qreal text = std::ceil(QFontMetricsF(font).horizontalAdvance("Clear"));
    EXPECT_EQ((ZfButtonLabel{"Clear", std::nullopt, std::nullopt}.sizeHint(font).width()), text);
    // An icon makes the label 18 wider: a title of 50 gives 68.
    EXPECT_EQ((ZfButtonLabel{"Clear", Glyph::stop, QString("trash")}.sizeHint(font).width()), 12 + 6 + text);
}

TEST(ZfButton, NaturalWidthIsTheLabelPlusPaddingAndFullWidthFills) {
    QWidget host;
    host.resize(400, 60);
    auto* layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    const ZfButtonLabel label{"Export CSV", std::nullopt, QString("square.and.arrow.up")};
    auto* narrow = new ZfButton(label, {ButtonTone::success, false});
    layout->addWidget(narrow);
    // The stretch takes the rest of the 400, so the button stays at its natural width.
    layout->addStretch();
    host.show();
    // Lets the layout place the button before its geometry is read.
    QCoreApplication::processEvents();
    const qreal labelWidth = label.sizeHint(Theme::labelStrong()).width();
    // The padding adds 22 in total: a label 90 wide gives a button of 112.
    EXPECT_EQ(narrow->width(), int(std::ceil(labelWidth + 22)));
    EXPECT_EQ(narrow->height(), 27);

    QWidget host2;
    host2.resize(400, 60);
    auto* layout2 = new QHBoxLayout(&host2);
    layout2->setContentsMargins(0, 0, 0, 0);
    auto* wide = new ZfButton(label, {ButtonTone::primary, true});
    layout2->addWidget(wide);
    host2.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wide->width(), 400);
}

// Renders the button alone on a transparent image, without any window background.
QRgb pixelAt(QWidget& w, QPoint p) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixel(p);
}

TEST(ZfButton, PressedDrawsAtEightyPercentAndReturnsOnRelease) {
    ZfButton button({"Go", std::nullopt, std::nullopt}, {ButtonTone::danger, false});
    // The button is never shown or laid out, so it needs a size before it can be rendered or
    // clicked.
    button.resize(80, 27);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    const QPoint plain(4, 13); // inside the fill, away from the corners and the text
    EXPECT_EQ(qAlpha(pixelAt(button, plain)), 255);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2)); // the corner area takes clicks too
    EXPECT_TRUE(button.isDown());
    // 80% of 255 is 204; the 1 allows for rounding.
    EXPECT_NEAR(qAlpha(pixelAt(button, plain)), 204, 1);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(qAlpha(pixelAt(button, plain)), 255);
    EXPECT_EQ(clicks, 1);
}

TEST(ZfButtonLabel, LongTitleStaysOnOneLine) {
    // Two hundred wide letters cannot fit in 160 pixels, so the label has to cut the title.
    const ZfButtonLabel label{QString(200, 'W'), Glyph::history, std::nullopt};
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        label.paint(p, QRectF(0, 7, 160, 27), Theme::labelStrong(), Qt::black);
    }
    // Nothing drawn outside the label's band: the title neither wraps nor spills.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            if (y < 7 || y >= 34) {
                // Stops at the first stray pixel; the 13 rows outside the band could otherwise
                // report 2080 failures.
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
}

TEST(IconChip, HalfSizeGlyphCentredOnARoundedTile) {
    IconChip chip(Glyph::stop, Qt::red, Qt::blue, 40);
    EXPECT_EQ(chip.size(), QSize(40, 40));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        IconChip::paint(p, QRectF(0, 0, 40, 40), Glyph::stop, Qt::red, Qt::blue, 40);
    }
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                   // the 6-point corner is cut
    // Half of 40 is a 20-pixel glyph, centred from 10 to 30: row 12 falls inside it and row 8 on
    // the bare tile.
    EXPECT_EQ(image.pixel(20, 20), QColor(Qt::red).rgba());    // the stop glyph's opening shows the tile
    EXPECT_EQ(image.pixel(20, 12), QColor(Qt::blue).rgba());   // the glyph's disc, 20 px wide
    EXPECT_EQ(image.pixel(20, 8), QColor(Qt::red).rgba());     // outside the 20-px glyph
}

TEST(Symbol, EveryNameMapsToAGlyphTheFontHas) {
    // Loaded straight from the font file, because an ordinary font could fill a missing character
    // from a fallback font and hide the gap.
    const QRawFont raw(QString::fromLatin1(Symbol::kFontFile), 24);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(Symbol::family(), "Material Icons");
    QSet<QString> names;
    for (const Symbol::Entry& e : Symbol::table()) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(e.codePoint))) << e.name;
        // Two entries of one name would leave it unclear which glyph a lookup gives.
        EXPECT_FALSE(names.contains(e.name)) << e.name;
        names.insert(e.name);
    }
    // The loop above cannot notice an entry that was removed, so these names are looked up on
    // their own.
    for (const char* used : {"magnifyingglass", "xmark", "square.and.arrow.up", "trash", "film.stack",
                             "viewfinder.rectangular", "chevron.up.chevron.down", "checkmark"})
        EXPECT_NE(Symbol::find(QString::fromLatin1(used)), nullptr) << used;
    EXPECT_EQ(Symbol::find(u"no.such.symbol"), nullptr);
}

TEST(Symbol, DrawsInTheGivenColourAndSize) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    EXPECT_TRUE(Symbol::paint(p, u"stop.fill.unknown", QRectF(0, 0, 32, 32), 20, Qt::red) == false);
    EXPECT_TRUE(Symbol::paint(p, u"checkmark.circle.fill", QRectF(0, 0, 32, 32), 20, Qt::red));
    // Painting must be finished before the pixels are read.
    p.end();
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                // Soft edge pixels carry a partial alpha and a scaled colour, so the exact colour
                // is compared on solid ones alone.
                ++opaque;
                EXPECT_EQ(image.pixel(x, y), QColor(Qt::red).rgba());
            }
    // A disc 25 across covers about 490 pixels, so 150 leaves ample room for the check mark and
    // the soft edge.
    EXPECT_GT(opaque, 150); // a 25-px disc, most of it solid
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
} // namespace kv

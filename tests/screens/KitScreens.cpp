// Renders the interface kit offscreen into KV_SCREENS_DIR: the icon set, the brand mark and the
// symbol table at three sizes, and the toned buttons in every state. Fails only when a render
// fails or comes out at the wrong size.
#include "ScreenCanvas.h"

#include "kit/GlyphView.h"
#include "kit/IconChip.h"
#include "kit/KestravineLogo.h"
#include "kit/KestravineMark.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

namespace kv {
namespace {

using screens::canvas;
using screens::save;

void drawCaption(QPainter& p, const QRectF& r, const QString& text, const QColor& color) {
    QFont f = Theme::micro();
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
}

// One sheet per background: dark (the panels' scheme) and light.
void renderContactSheet(const QString& name, const QColor& background, const QColor& ink,
                        const QColor& captionColor) {
    const int sizes[] = {16, 24, 48};
    const int cell = 64;
    const int columns = 8;
    const int glyphRows = (int(kAllGlyphs.size()) + 1 + columns - 1) / columns; // + the brand mark
    const int symbolRows = int((Symbol::table().size() + columns - 1) / columns);
    const int band = cell + 16;
    const QSize logical(columns * cell * 3 + 40, (glyphRows + symbolRows) * band + 80);
    QImage image = canvas(logical, background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    for (int s = 0; s < 3; ++s) {
        const int size = sizes[s];
        const qreal x0 = 20 + s * columns * cell;
        drawCaption(p, QRectF(x0, 4, columns * cell, 16), QString("%1 px").arg(size), captionColor);
        int i = 0;
        for (Glyph g : kAllGlyphs) {
            const QRectF box(x0 + (i % columns) * cell, 24 + (i / columns) * band, cell, cell);
            GlyphView{g, qreal(size)}.paint(p, box, ink);
            drawCaption(p, QRectF(box.left(), box.bottom() - 2, cell, 14), toString(g), captionColor);
            ++i;
        }
        // The brand mark, still, as the menu bar and a paused header show it.
        const QRectF box(x0 + (i % columns) * cell, 24 + (i / columns) * band, cell, cell);
        const qreal scale = size / 80.0;
        p.save();
        p.translate(box.center() - QPointF(40 * scale, 39.5 * scale));
        p.scale(scale, scale);
        p.fillPath(KestravineLogo::mark(), ink);
        p.restore();
        drawCaption(p, QRectF(box.left(), box.bottom() - 2, cell, 14), "mark", captionColor);

        int j = 0;
        const qreal y0 = 24 + glyphRows * band + 16;
        for (const Symbol::Entry& e : Symbol::table()) {
            const QRectF sbox(x0 + (j % columns) * cell, y0 + (j / columns) * band, cell, cell);
            // A symbol drawn beside text of `size` px.
            EXPECT_TRUE(Symbol::paint(p, QString::fromLatin1(e.name), sbox, size / Symbol::kEmScale, ink));
            drawCaption(p, QRectF(sbox.left() - 4, sbox.bottom() - 2, cell + 8, 14),
                        QString::fromLatin1(e.name).section('.', 0, 1), captionColor);
            ++j;
        }
    }
    p.end();
    save(image, name, logical);
}

TEST(KitScreens, IconContactSheets) {
    renderContactSheet("kit-icons-dark.png", Theme::window(), Theme::textPrimary(), Theme::textSecondary());
    renderContactSheet("kit-icons-light.png", QColor(0xFA, 0xF8, 0xFF), Theme::actionInk(), Theme::onWhite());
}

TEST(KitScreens, IconsLarge) {
    // Each glyph at 96 px on a 24-unit grid, to judge weights and corners.
    const int side = 96, pad = 12;
    const QSize logical(5 * (side + pad) + pad, 3 * (side + pad) + pad);
    QImage image = canvas(logical, Theme::window());
    QPainter p(&image);
    int i = 0;
    for (Glyph g : kAllGlyphs) {
        const QRectF box(pad + (i % 5) * (side + pad), pad + (i / 5) * (side + pad), side, side);
        p.fillRect(box, Theme::tile());
        GlyphView{g, qreal(side)}.paint(p, box, Theme::textPrimary());
        ++i;
    }
    p.end();
    save(image, "kit-icons-large.png", logical);
}

// The mark as the menu bar draws it: fitted into a 14-unit square at (x, y).
void drawStatusMark(QPainter& p, QPointF at, const QColor& ink) {
    const qreal s = std::min(14.0 / 80, 14.0 / 79);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at + QPointF(7 - 40 * s, 7 - 39.5 * s));
    p.scale(s, s);
    p.fillPath(KestravineLogo::mark(), ink);
    p.restore();
}

TEST(KitScreens, BrandMark) {
    // Top: the mark filled with its route stroked through it, and the outlines alone. Middle: the
    // header tile at three sizes, then the sweep of the light piece at 64. Bottom: the menu-bar
    // icon on light and dark bars, at high density and (enlarged) at one pixel per point.
    const QSize logical(620, 400);
    QImage image = canvas(logical, Theme::window());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.translate(20, 20);
    p.scale(2, 2);
    p.fillPath(KestravineLogo::mark(), Theme::vellin());
    p.strokePath(KestravineLogo::route(), QPen(Theme::brandViolet(), 2, Qt::SolidLine, Qt::RoundCap));
    p.restore();
    p.save();
    p.translate(220, 20);
    p.scale(2, 2);
    p.strokePath(KestravineLogo::mark(), QPen(Theme::textPrimary(), 0.75));
    p.strokePath(KestravineLogo::route(), QPen(Theme::vellin(), 0.75));
    p.restore();

    qreal x = 20;
    for (qreal side : {24.0, 32.0, 48.0}) {
        KestravineMark::paint(p, QRectF(x, 200 + 48 - side, side, side), std::nullopt);
        x += side + 12;
    }
    x += 8;
    // The sweep at six moments of its period.
    for (double t : {0.45, 0.75, 0.935, 1.12, 1.4, 1.75}) {
        KestravineMark::paint(p, QRectF(x, 184, 64, 64), t);
        x += 72;
    }

    const QColor bars[] = {QColor(0xEC, 0xEC, 0xEC), QColor(0x2A, 0x2A, 0x2E)};
    const QColor inks[] = {QColor(0, 0, 0, 217), Qt::white};
    for (int i = 0; i < 2; ++i) {
        const QRectF bar(20 + i * 250, 280, 230, 18);
        p.fillRect(bar, bars[i]);
        drawStatusMark(p, bar.topLeft() + QPointF(8, 2), inks[i]);
        // The same icon rendered at one pixel per point, then shown four times as large.
        QImage small(24, 18, QImage::Format_ARGB32_Premultiplied);
        small.fill(bars[i]);
        {
            QPainter sp(&small);
            drawStatusMark(sp, QPointF(5, 2), inks[i]);
        }
        p.drawImage(QRectF(20 + i * 250, 310, 96, 72), small);
    }
    p.end();
    save(image, "kit-mark.png", logical);
}

TEST(KitScreens, ButtonsInEveryToneAndState) {
    QWidget host;
    screens::darkBackground(host);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    const ButtonTone tones[] = {ButtonTone::primary, ButtonTone::success, ButtonTone::danger};
    std::vector<ZfButton*> pressed;
    for (ButtonTone tone : tones) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto add = [&](ZfButtonLabel label, bool press) {
            auto* b = new ZfButton(std::move(label), {tone, false});
            row->addWidget(b);
            if (press) pressed.push_back(b);
        };
        add({"Export CSV", std::nullopt, QString("square.and.arrow.up")}, false);
        add({"Clear", std::nullopt, QString("trash")}, false);
        add({"History", Glyph::history, std::nullopt}, false);
        add({"Title only", std::nullopt, std::nullopt}, false);
        add({"Pressed", Glyph::stop, std::nullopt}, true);
        row->addStretch();
        column->addLayout(row);
        auto* wide = new ZfButton({"Full width", Glyph::shield, std::nullopt}, {tone, true});
        column->addWidget(wide);
    }
    // A long title squeezed into a narrow button stays on one line.
    auto* squeezed = new ZfButton({"A very long title that cannot fit in this button", Glyph::moon, std::nullopt},
                                  {ButtonTone::primary, false});
    squeezed->setFixedWidth(150);
    column->addWidget(squeezed);
    // Icon tiles.
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    const std::pair<Glyph, QColor> tiles[] = {{Glyph::mic, QColor(0xFF, 0xE2, 0x52)},
                                              {Glyph::camera, QColor(0x30, 0xD1, 0x58)},
                                              {Glyph::location, QColor(0x0A, 0x84, 0xFF)},
                                              {Glyph::screen, QColor(0xFF, 0x45, 0x3A)},
                                              {Glyph::usb, Theme::vellin()}};
    for (const auto& [g, c] : tiles) {
        QColor bg = c;
        bg.setAlphaF(0.18f);
        chips->addWidget(new IconChip(g, bg, c, 40));
    }
    chips->addWidget(new IconChip(Glyph::keyboard, Theme::tileRaised(), Theme::textPrimary(), 28));
    chips->addWidget(new IconChip(Glyph::plug, Theme::tileRaised(), Theme::textPrimary(), 24));
    chips->addStretch();
    column->addLayout(chips);

    const QSize logical(620, 380);
    host.resize(logical);
    host.show();
    QCoreApplication::processEvents();
    for (ZfButton* b : pressed) b->setDown(true);

    QImage image = canvas(logical, Theme::window());
    host.render(&image);
    save(image, "kit-buttons.png", logical);
}

} // namespace
} // namespace kv

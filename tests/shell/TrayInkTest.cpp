// The tray icon is inked for the tray it sits on: the tray's published foreground, else the contrast
// to its background, else the desktop's scheme with an edge that shows on any tray.
#include "kit/Theme.h"
#include "shell/StatusIcon.h"
#include "shell/TrayInk.h"
#include "shell/TrayStatusItem.h"
#include "support/ManualClock.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

// A palette the test sets, counting what the item asks of it.
struct ProbePalette final : TrayPalette {
    explicit ProbePalette(TrayColors told) : told(told) {}
    // Counts inside a const method, which is why reads is mutable; the tests use the count to tell
    // whether the item went back to the palette or kept the ink it had.
    TrayColors colors() const override {
        ++reads;
        return told;
    }
    void reread() override { ++rereads; }
    void iconShown() override { ++shown; }
    // The tray's colours change, as a reading tells.
    void change(TrayColors now) {
        // The new value is stored before the callback runs, so an item that calls colors() from
        // inside onChange already gets it; the other way round it would ink for the old tray.
        told = now;
        if (onChange) onChange();
    }
    // Sums the three kinds of call, so a test can bound the item's whole traffic with the palette
    // by the difference of two totals.
    int asked() const { return reads + rereads + shown; }

    TrayColors told;
    mutable int reads = 0;
    int rereads = 0, shown = 0;
};

const QColor kDarkTray(0x20, 0x20, 0x20), kLightTray(0xEC, 0xEC, 0xEC);

TEST(TrayInk, ThePlainMarkTakesWhatTheTrayTellsElseTheSchemeWithAnEdge) {
    const struct {
        const char* name;
        TrayColors tray;
        Appearance desktop;
        QColor plain;
        // True when the tray is taken as dark, so it goes with a light plain ink. In the first
        // case the foreground 0xE8 gives true although a light background is told as well: the
        // foreground wins.
        bool dark;
        // Set only in the cases where the tray tells neither colour; the edge is then the opposite
        // of the plain ink, at alpha 230.
        std::optional<QColor> edge;
    } cases[] = {
        {"published light foreground", {QColor(0xE8, 0xE8, 0xE8), kLightTray}, Appearance::light, QColor(0xE8, 0xE8, 0xE8), true, {}},
        {"published dark foreground", {QColor(0x30, 0x30, 0x30), std::nullopt}, Appearance::dark, QColor(0x30, 0x30, 0x30), false, {}},
        {"dark background read, light scheme", {std::nullopt, kDarkTray}, Appearance::light, Qt::white, true, {}},
        {"light background read, dark scheme", {std::nullopt, kLightTray}, Appearance::dark, Qt::black, false, {}},
        {"mid grey background", {std::nullopt, QColor(0x80, 0x80, 0x80)}, Appearance::dark, Qt::black, false, {}},
        {"nothing known, light scheme", {}, Appearance::light, Qt::black, false, QColor(255, 255, 255, 230)},
        {"nothing known, dark scheme", {}, Appearance::dark, Qt::white, true, QColor(0, 0, 0, 230)},
    };
    for (const auto& c : cases) {
        const TrayInk ink = TrayInk::forTray(c.tray, c.desktop);
        EXPECT_EQ(ink.plain.rgba(), c.plain.rgba()) << c.name;
        EXPECT_EQ(ink.dark, c.dark) << c.name;
        // This has to end the test on a mismatch, because the next line dereferences ink.edge
        // whenever the case expects one.
        ASSERT_EQ(ink.edge.has_value(), c.edge.has_value()) << c.name;
        if (c.edge) EXPECT_EQ(ink.edge->rgba(), c.edge->rgba()) << c.name;
    }
}

// How many pixels of `icon`, laid on `tray`, stand out from the tray by at least half the range.
int standingOut(const QImage& icon, const QColor& tray) {
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(tray);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the pixels are read below.
    QPainter(&shown).drawImage(QPoint(0, 0), icon);
    // On kDarkTray, grey 32, a pixel counts from 161 up; on kLightTray, grey 236, it counts at 107
    // or below.
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(qGray(shown.pixel(x, y)) - qGray(tray.rgb())) > 128) ++n;
    return n;
}

TEST(TrayInk, EveryStateShowsOnALightAndADarkTray) {
    const struct {
        const char* name;
        std::vector<Sensor> active;
        bool limited;
    } states[] = {{"idle", {}, false}, {"waiting", {}, true}, {"camera", {Sensor::camera}, false}};
    // The ink is made from told and desktop, while background is what the icon is laid on. In the
    // unknown trays the ink has to work without having been told that background.
    const struct {
        const char* name;
        TrayColors told;
        Appearance desktop;
        QColor background;
    } trays[] = {
        {"dark tray read", {std::nullopt, kDarkTray}, Appearance::light, kDarkTray},
        {"light tray read", {std::nullopt, kLightTray}, Appearance::dark, kLightTray},
        {"dark tray publishing", {QColor(0xF0, 0xF0, 0xF0), std::nullopt}, Appearance::light, kDarkTray},
        // Nothing known: the scheme may be wrong about the tray, the edge shows the mark anyway.
        {"unknown dark tray, light scheme", {}, Appearance::light, kDarkTray},
        {"unknown light tray, dark scheme", {}, Appearance::dark, kLightTray},
        {"unknown light tray, light scheme", {}, Appearance::light, kLightTray},
    };
    for (const auto& tray : trays) {
        const TrayInk ink = TrayInk::forTray(tray.told, tray.desktop);
        for (const auto& s : states) {
            // The image is drawn for the darkness the ink settled on, and squares() then applies
            // the same ink. Taking the darkness from the desktop would set the two at odds on a
            // dark tray under a light scheme.
            const StatusImage image = StatusIcon::image(s.active, true, ink.dark, s.limited);
            const std::vector<QImage> squares = TrayStatusItem::squares(image, ink);
            ASSERT_EQ(squares.size(), image.square.size());
            const QImage& at22 = squares[1];
            ASSERT_EQ(at22.size(), QSize(22, 22));
            // The mark alone covers some 150 of the 484 pixels.
            EXPECT_GT(standingOut(at22, tray.background), 60) << tray.name << ", " << s.name;
        }
    }
}

TEST(TrayInk, TheOutlineIsNeverCutByTheSquaresBorder) {
    const StatusImage idle = StatusIcon::image({}, true, false, false);
    for (const QImage& square : idle.square) {
        // A black mark with a near-white edge, so that lightness alone tells the two apart on the
        // border.
        const QImage out = TrayInk::outlined(TrayInk::tinted(square, Qt::black), QColor(255, 255, 255, 230))
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(out.size(), square.size());
        // The mark fills the square's height before the outline; after it, the border holds at most
        // the outline, never the mark itself.
        for (int i = 0; i < out.width(); ++i)
            for (QPoint p : {QPoint(i, 0), QPoint(i, out.height() - 1), QPoint(0, i), QPoint(out.width() - 1, i)}) {
                // Pixels at alpha 64 or less are passed over because they hardly show. Above that,
                // the black mark would have a lightness near 0, whereas the white edge stays above
                // 200.
                const QColor c = QColor::fromRgba(out.pixel(p));
                if (c.alpha() > 64) {
                    EXPECT_GT(c.lightness(), 200) << square.width() << " at " << p.x() << "," << p.y();
                }
            }
    }
}

TEST(TrayStatusItem, DarknessFollowsTheTrayBeforeTheDesktopAndEachChangeIsTold) {
    test::ManualClock clock;
    test::ManualScheduler scheduler{clock};
    auto owned = std::make_unique<ProbePalette>(TrayColors{std::nullopt, kDarkTray});
    // Taken before the move below: the item then owns the palette, and this reference stays usable
    // as long as the item keeps it.
    ProbePalette& palette = *owned;
    TrayStatusItem item(scheduler, std::move(owned));
    int told = 0;
    item.onAppearanceChanged = [&] { ++told; };
    EXPECT_TRUE(item.isDark()) << "a dark tray under a light scheme";

    palette.change({std::nullopt, kLightTray});
    EXPECT_FALSE(item.isDark());
    EXPECT_EQ(item.ink().plain, QColor(Qt::black)) << "the idle mark is inked anew for the light tray";
    EXPECT_EQ(told, 1);
    // darker(101) takes the grey from 236 to about 234. The background is still light, so the ink
    // comes out equal and the callback stays silent.
    palette.change({std::nullopt, kLightTray.darker(101)});
    EXPECT_EQ(told, 1) << "the same ink: nothing to tell";
    // With no colour told, the ink falls back to the desktop's scheme and gains an edge. That
    // alone makes it a different ink, so the change is told even where the scheme is light and the
    // mark stays black.
    palette.change({});
    EXPECT_EQ(item.isDark(), Theme::appearance() == Appearance::dark);
    EXPECT_TRUE(item.ink().edge.has_value());
    EXPECT_EQ(told, 2);
}

TEST(TrayStatusItem, AStatusChangeAsksThePaletteNothingASchemeChangeHasItReadAgain) {
    test::ManualClock clock;
    test::ManualScheduler scheduler{clock};
    // A light published foreground means a dark tray, hence isDark() holds through the loop below.
    auto owned = std::make_unique<ProbePalette>(TrayColors{QColor(0xE0, 0xE0, 0xE0), std::nullopt});
    ProbePalette& palette = *owned;
    TrayStatusItem item(scheduler, std::move(owned));
    // The baseline is taken after construction, which has already read the colours once.
    const int before = palette.asked();
    const struct {
        std::vector<Sensor> active;
        bool limited;
    } states[] = {{{}, false}, {{Sensor::camera}, false}, {{}, true}, {{Sensor::mic, Sensor::screen}, true}, {{}, false}};
    for (const auto& s : states) {
        const StatusImage image = StatusIcon::image(s.active, true, item.isDark(), s.limited);
        item.setImage(image);
        item.setToolTip(QStringLiteral("Kestravine · a change"));
        EXPECT_TRUE(item.isDark());
    }
    EXPECT_EQ(palette.reads, 1) << "only the construction read the palette";
    EXPECT_EQ(palette.rereads, 0);
    EXPECT_LE(palette.asked() - before, 1) << "at most the icon's first showing, where a tray is";

    // Flipping the scheme and setting it back makes two changes and leaves the global appearance
    // as it was found.
    const Appearance scheme = Theme::appearance();
    Theme::setAppearance(scheme == Appearance::dark ? Appearance::light : Appearance::dark);
    Theme::setAppearance(scheme);
    EXPECT_EQ(palette.rereads, 2) << "each scheme change has the tray read again";
}

} // namespace
} // namespace kv

/*
 * Pins the design tokens of the theme to literal values: fixed colours, translucent whites,
 * colours that depend on light or dark, and fonts. The appearance is state shared through Theme,
 * so the test that switches it expects light at the start and puts light back at the end. Changing
 * a token on purpose means changing its value here as well.
 */
#include "kit/AppearanceNotifier.h"
#include "kit/Theme.h"

#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Theme, FixedColours) {
    // The pairs hold references, not copies, so the accessors must return colours that outlive the
    // loop.
    const std::pair<const QColor&, const char*> table[] = {
        {Theme::vellin(), "#ff973f"},      {Theme::vellinTint(), "#ccb3ff"},  {Theme::attention(), "#f1be79"},
        {Theme::actionInk(), "#211438"},   {Theme::brandViolet(), "#46218f"}, {Theme::brandPrimary(), "#ff973f"},
        {Theme::window(), "#171122"},      {Theme::tile(), "#271d36"},        {Theme::tileRaised(), "#3a294e"},
        {Theme::appIcon(), "#49375e"},     {Theme::textPrimary(), "#f8f4ff"}, {Theme::textSecondary(), "#c9bed6"},
        {Theme::onWhite(), "#2c2c30"},     {Theme::success(), "#30d158"},     {Theme::onSuccess(), "#0e431b"},
        {Theme::danger(), "#ff453a"},      {Theme::onDanger(), "#ffeceb"},    {Theme::info(), "#0a84ff"},
        {Theme::onInfo(), "#002952"},
    };
    for (const auto& [color, hex] : table) {
        EXPECT_EQ(color.name(), hex);
        // name() gives only #rrggbb, so a translucent colour would pass the check above; alpha
        // needs its own.
        EXPECT_EQ(color.alpha(), 255) << hex;
        // QColor's equality also compares the colour model, so the same shade stored as HSV would
        // not equal its RGB twin.
        EXPECT_EQ(color.spec(), QColor::Rgb) << hex;
    }
    EXPECT_EQ(Theme::brandPrimary(), Theme::vellin());
}

TEST(Theme, TranslucentWhites) {
    const std::pair<const QColor&, float> table[] = {
        {Theme::chipSubtle(), 0.05f}, {Theme::divider(), 0.10f}, {Theme::textDisabled(), 0.25f}};
    for (const auto& [color, opacity] : table) {
        EXPECT_EQ(color.rgb() & 0xFFFFFF, 0xFFFFFFu);
        // The tolerance covers rounding alpha to eight bits, which is off by at most half a step,
        // 1/510 or about 0.00196. For example 0.05 * 255 = 12.75 becomes 13, and 13/255 is about
        // 0.051.
        EXPECT_NEAR(color.alphaF(), opacity, 0.002);
    }
}

TEST(Theme, AdaptiveColoursFollowTheAppearance) {
    struct Row {
        const AdaptiveColor& color;
        const char* dark;
        const char* light;
    };
    const Row rows[] = {{Theme::inspectorTint(), "#ccb3ff", "#46218f"},
                        {Theme::inspectorCanvas(), "#171122", "#faf8ff"},
                        {Theme::inspectorText(), "#f8f4ff", "#211438"}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.color.resolve(Appearance::dark).name(), r.dark);
        EXPECT_EQ(r.color.resolve(Appearance::light).name(), r.light);
    }
    // The dark values repeat fixed tokens, as do two of the light ones.
    EXPECT_EQ(Theme::inspectorTint().resolve(Appearance::dark), Theme::vellinTint());
    EXPECT_EQ(Theme::inspectorCanvas().resolve(Appearance::dark), Theme::window());
    EXPECT_EQ(Theme::inspectorText().resolve(Appearance::light), Theme::actionInk());

    ASSERT_EQ(Theme::appearance(), Appearance::light); // until a source says otherwise
    EXPECT_EQ(Theme::inspectorCanvas().current().name(), "#faf8ff");
    // The spy has to exist before the change, since it records only signals emitted after it was
    // connected.
    QSignalSpy spy(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged);
    Theme::setAppearance(Appearance::dark);
    EXPECT_EQ(Theme::inspectorCanvas().current().name(), "#171122");
    // Asserted, not merely expected, because the next line reads the first recorded signal and
    // there must be one.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Appearance>(), Appearance::dark);
    // Also returns the shared appearance to light for whatever test runs next in this process.
    Theme::setAppearance(Appearance::light);
    EXPECT_EQ(Theme::inspectorCanvas().current().name(), "#faf8ff");
}

TEST(Theme, PortalColourSchemeOnlyDarkWhenAskedFor) {
    EXPECT_EQ(appearanceFromColorScheme(1), Appearance::dark);
    EXPECT_EQ(appearanceFromColorScheme(0), Appearance::light); // no preference
    EXPECT_EQ(appearanceFromColorScheme(2), Appearance::light);
    EXPECT_EQ(appearanceFromColorScheme(7), Appearance::light); // matches neither
}

TEST(Theme, Fonts) {
    struct Row {
        const QFont& font;
        int pixels;
        std::optional<QFont::Weight> weight; // none: carries no weight of its own
    };
    const Row rows[] = {
        {Theme::windowTitle(), 20, QFont::Bold}, {Theme::sectionTitle(), 16, QFont::Bold},
        {Theme::labelStrong(), 12, QFont::DemiBold}, {Theme::value(), 12, QFont::Bold},
        {Theme::label(), 12, std::nullopt}, {Theme::caption(), 11, std::nullopt},
        {Theme::microStrong(), 10, QFont::DemiBold}, {Theme::micro(), 10, std::nullopt},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.font.pixelSize(), r.pixels);
        // QFontInfo describes the font actually matched, not the one asked for, so this fails when
        // Inter is not available to the application and another family is substituted.
        EXPECT_EQ(QFontInfo(r.font).family(), "Inter") << r.pixels;
        if (r.weight) {
            EXPECT_EQ(r.font.weight(), *r.weight);
        } else {
            // The resolve mask records which attributes were set explicitly. With the weight bit
            // clear, resolve() takes the weight from the other font, here the default one.
            EXPECT_FALSE(r.font.resolveMask() & QFont::WeightResolved);
            QFont bolded = r.font.resolve(QFont());
            bolded.setWeight(QFont::Bold); // a view's weight takes effect
            EXPECT_EQ(bolded.weight(), QFont::Bold);
        }
    }
    // Only the family changes; the 11 pixels come from the caption font passed in.
    const QFont mono = Theme::monospaced(Theme::caption());
    EXPECT_EQ(QFontInfo(mono).family(), "JetBrains Mono");
    EXPECT_EQ(mono.pixelSize(), 11);
}

} // namespace
} // namespace kv

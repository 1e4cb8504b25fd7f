/*
 * Maps the theme's colours onto Qt's palette roles, so that standard widgets match the painted
 * ones. The three colour groups first get the same values, then the disabled group is dimmed.
 */
#include "kit/DarkPalette.h"

#include "kit/Theme.h"

namespace kv {

QPalette darkPalette() {
    QPalette pal;
    // Active and Inactive are filled alike, so a window keeps its colours when it loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, Theme::window());
        pal.setColor(group, QPalette::WindowText, Theme::textPrimary());
        // Lists and fields on a tile of their own.
        pal.setColor(group, QPalette::Base, Theme::tile());
        pal.setColor(group, QPalette::AlternateBase, Theme::tileRaised());
        pal.setColor(group, QPalette::Text, Theme::textPrimary());
        pal.setColor(group, QPalette::PlaceholderText, Theme::textSecondary());
        pal.setColor(group, QPalette::Button, Theme::tileRaised());
        pal.setColor(group, QPalette::ButtonText, Theme::textPrimary());
        pal.setColor(group, QPalette::BrightText, Theme::textPrimary());
        pal.setColor(group, QPalette::Light, Theme::appIcon());
        pal.setColor(group, QPalette::Midlight, Theme::tileRaised());
        pal.setColor(group, QPalette::Mid, Theme::tile());
        // A factor of 130 divides the colour's brightness by 1.3, giving an edge darker than the
        // window.
        pal.setColor(group, QPalette::Dark, Theme::window().darker(130));
        pal.setColor(group, QPalette::Shadow, Qt::black);
        pal.setColor(group, QPalette::Highlight, Theme::brandPrimary());
        pal.setColor(group, QPalette::HighlightedText, Theme::onWhite());
        pal.setColor(group, QPalette::ToolTipBase, Theme::tileRaised());
        pal.setColor(group, QPalette::ToolTipText, Theme::textPrimary());
        pal.setColor(group, QPalette::Link, Theme::info());
        pal.setColor(group, QPalette::LinkVisited, Theme::vellinTint());
    }
    // Must follow the loop, which would otherwise overwrite these with the enabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText,
                      QPalette::HighlightedText})
        pal.setColor(QPalette::Disabled, role, Theme::textDisabled());
    // A selection in a disabled list loses the brand colour and turns into a plain raised tile.
    pal.setColor(QPalette::Disabled, QPalette::Highlight, Theme::tileRaised());
    return pal;
}

} // namespace kv

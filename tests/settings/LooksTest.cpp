// The looks of the pill button, the sensor card and the muted-app chip, state by state.
#include "SettingsRig.h"

#include "kit/ColorMath.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "settings/MutedAppChip.h"
#include "settings/SensorAlertCard.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsRows.h"

#include <QAccessible>

#include <QEnterEvent>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

QColor white(qreal a) { return withAlpha(Qt::white, a); }

TEST(SettingsPillLook, EveryToneAndState) {
    using Tone = SettingsPillButtonStyle::Tone;
    const QColor red = Theme::danger();
    // The rows cover all eight combinations of tone, hovered and pressed. Hovering alone decides
    // the text and border. Pressing changes only the fill, and its fill wins over the hovered one:
    // neutral goes from 0.13 to 0.18. The danger tone looks like the neutral one until it is
    // hovered, so a press without hover stays white at 0.18 while a hovered press is red at 0.28.
    const struct {
        Tone tone;
        bool hovered, pressed;
        QColor text, fill, border;
    } rows[] = {
        {Tone::neutral, false, false, Theme::textPrimary(), white(0.07), white(0.12)},
        {Tone::danger, false, false, Theme::textPrimary(), white(0.07), white(0.12)},
        {Tone::neutral, false, true, Theme::textPrimary(), white(0.18), white(0.12)},
        {Tone::danger, false, true, Theme::textPrimary(), white(0.18), white(0.12)},
        {Tone::neutral, true, false, Theme::textPrimary(), white(0.13), white(0.22)},
        {Tone::neutral, true, true, Theme::textPrimary(), white(0.18), white(0.22)},
        {Tone::danger, true, false, QColor(255, 123, 115), withAlpha(red, 0.18), withAlpha(red, 0.45)},
        {Tone::danger, true, true, QColor(255, 123, 115), withAlpha(red, 0.28), withAlpha(red, 0.45)},
    };
    for (const auto& r : rows) {
        const SettingsPillButtonStyle style{r.tone, false, false};
        EXPECT_EQ(style.look(r.hovered, r.pressed), (SettingsPillButtonStyle::Look{r.text, r.fill, r.border}))
            << int(r.tone) << r.hovered << r.pressed;
    }
}

TEST(SettingsPillLook, InsetsHeightAndFullWidth) {
    const ZfButtonLabel label{QStringLiteral("Open"), std::nullopt, QStringLiteral("arrow.up.right")};
    // Measured in the style's own font, so that the button's width is exactly this content plus
    // the insets. Content 60 wide gives 60 + 2 * 10 = 80, or 60 + 2 * 7 = 74 when compact.
    const QSizeF content = label.sizeHint(SettingsPillButtonStyle::font());
    for (bool compact : {false, true}) {
        const SettingsPillButtonStyle style{SettingsPillButtonStyle::Tone::neutral, compact, false};
        EXPECT_EQ(style.sizeFor(content).width(), content.width() + 2 * (compact ? 7 : 10));
        EXPECT_GE(style.sizeFor(content).height(), 26);
        // Content only 4 high shows that 26 is a minimum of its own and does not come from the
        // height of the label.
        EXPECT_GE(style.sizeFor(QSizeF(10, 4)).height(), 26);
    }
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* hug = new SettingsPillButton(label, {SettingsPillButtonStyle::Tone::neutral, false, false});
    auto* fill = new SettingsPillButton(label, {SettingsPillButtonStyle::Tone::neutral, false, true});
    // Adding the buttons to the layout makes them children of `row`, which deletes them.
    line->addWidget(hug);
    line->addWidget(fill);
    row.resize(600, 40);
    row.setAttribute(Qt::WA_DontShowOnScreen);
    // The buttons get their widths only when the layout runs, which showing the row brings about.
    // Of the 600 pixels `hug` takes its size hint and `fill` has to stretch over the rest.
    row.show();
    EXPECT_EQ(hug->width(), hug->sizeHint().width());
    EXPECT_GT(fill->width(), 400);
    EXPECT_GE(hug->height(), 26);
}

TEST(SensorAlertCardLook, OnOffAndHover) {
    const QColor camera(0x30, 0xD1, 0x58);
    EXPECT_EQ(SensorAlertCardLook::sensorColor(Sensor::mic), QColor(0xFF, 0xE2, 0x52));
    EXPECT_EQ(SensorAlertCardLook::sensorColor(Sensor::camera), camera);
    EXPECT_EQ(SensorAlertCardLook::sensorColor(Sensor::location), QColor(0x0A, 0x84, 0xFF));
    EXPECT_EQ(SensorAlertCardLook::sensorColor(Sensor::screen), QColor(0xFF, 0x45, 0x3A));

    const SensorAlertCardLook on = SensorAlertCardLook::of(Sensor::camera, true, false);
    // While alerts are on, the card is painted in the sensor's own colour at several opacities.
    EXPECT_EQ(on, (SensorAlertCardLook{"Camera", "Alerts active", withAlpha(camera, 0.18), camera,
                                       withAlpha(camera, 0.9), withAlpha(camera, 0.08), withAlpha(camera, 0.28)}));
    EXPECT_EQ(SensorAlertCardLook::of(Sensor::camera, true, true).background, withAlpha(camera, 0.12));
    const SensorAlertCardLook off = SensorAlertCardLook::of(Sensor::screen, false, false);
    // A muted card uses none of the sensor's red, only white at low opacity and the secondary text
    // colour.
    EXPECT_EQ(off, (SensorAlertCardLook{"Screen Recording", "Muted", white(0.06), Theme::textSecondary(),
                                        Theme::textSecondary(), white(0.05), white(0.10)}));
    // Hover changes the background only.
    SensorAlertCardLook hoveredOff = SensorAlertCardLook::of(Sensor::screen, false, true);
    EXPECT_EQ(hoveredOff.background, white(0.08));
    // With the plain background put back, the two looks must be equal in every field. This finds a
    // hover effect on any other field without naming the fields one by one.
    hoveredOff.background = off.background;
    EXPECT_EQ(hoveredOff, off);
}

TEST(MutedAppChipLook, HoverSwapsTheMarkAndTheBorder) {
    // All four fields differ between the two states: the symbol, its colour, the fill and the
    // border.
    EXPECT_EQ(MutedAppChipLook::of(false),
              (MutedAppChipLook{"xmark", Theme::textSecondary(), white(0.07), white(0.12)}));
    EXPECT_EQ(MutedAppChipLook::of(true), (MutedAppChipLook{"speaker.wave.2.fill", Theme::vellin(), white(0.13),
                                                            withAlpha(Theme::vellin(), 0.45)}));
}

TEST(SensorAlertCard, HoverFlagFollowsThePointer) {
    // The card is bound to this variable, so it is declared first and outlives the card. It stays
    // false, which is why the hovered background below is the muted one, white at 0.08.
    bool on = false;
    SensorAlertCard card(Sensor::location, Binding<bool>::of(on));
    EXPECT_FALSE(card.hovered());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The event is sent straight to the card, so the test needs neither a shown window nor a real
    // pointer.
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.hovered());
    EXPECT_EQ(card.look().background, white(0.08));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.hovered());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST(SettingsRows, HeaderIsAHeadingAndRowsReadTheirTexts) {
    // The header comes back without a parent, so the test owns and deletes it. The accessible
    // interface belongs to Qt and must not be deleted.
    std::unique_ptr<QWidget> header(sectionCardHeader(QStringLiteral("Startup"), QStringLiteral("power")));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(header.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Heading);
    EXPECT_EQ(a->text(QAccessible::Name), "Startup");

    std::unique_ptr<QWidget> row(settingRow(QStringLiteral("Title <i>"), std::nullopt, new QWidget));
    const auto labels = row->findChildren<TextLabel*>();
    // findChildren also returns hidden widgets, so a count of one means that the detail label was
    // not created at all.
    ASSERT_EQ(labels.size(), 1); // no detail line without a detail
    EXPECT_EQ(labels.front()->text(), "Title <i>");
    EXPECT_EQ(row->layout()->contentsMargins(), QMargins(12, 9, 12, 9));
}

} // namespace
} // namespace kv::test

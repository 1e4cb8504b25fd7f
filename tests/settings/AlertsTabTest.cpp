// The Alerts section: sensor cards, the indicator menus and the muted-apps card.
#include "SettingsRig.h"

#include "core/AppInfo.h"
#include "kit/GlassDropdown.h"
#include "kit/GlassToggle.h"
#include "settings/AlertsTab.h"
#include "settings/MutedAppChip.h"
#include "settings/MutedAppsCard.h"
#include "settings/SensorAlertCard.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Drives the alerts section of a real settings view from both ends: clicks on cards and chips have
// to reach the settings and the store of muted apps, and writes to those have to show in the
// widgets without a refresh call. tab() builds the view on first use, so what a test does to the
// rig before that call is the starting state, and what it does later checks live updates. The chip
// test at the end needs no rig and works on a desktop entry in a temporary data folder.
class AlertsTabTest : public ::testing::Test {
protected:
    AlertsTab* tab() {
        if (!rig.view) rig.makeView(SettingsSection::alerts);
        return rig.view->sectionBody()->findChild<AlertsTab*>();
    }
    SettingsRig rig;
};

TEST_F(AlertsTabTest, MutedAppsAreListedInCodePointOrderWithTheirCount) {
    rig.mute({"com.zeta.App", "com.Alpha.App", "com.beta.App"});
    MutedAppsCard* card = tab()->mutedApps();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->shownIDs(), (QStringList{"com.Alpha.App", "com.beta.App", "com.zeta.App"}));
    EXPECT_EQ(card->countText(), "3");
}

TEST_F(AlertsTabTest, NoMutedAppsNoCard) {
    // This call builds the view over an empty store, so the mute below has to reach a card that
    // already exists and is hidden.
    EXPECT_FALSE(tab()->mutedApps()->isVisible());
    rig.store->mute(QStringLiteral("com.a.App")); // muted elsewhere: the card shows at once
    EXPECT_TRUE(tab()->mutedApps()->isVisible());
}

TEST_F(AlertsTabTest, UnmutingTheLastAppHidesTheCardAndSaves) {
    rig.mute({"com.only.App"});
    rig.sched.advance(5.0);
    MutedAppsCard* card = tab()->mutedApps();
    QTest::mouseClick(card->chip("com.only.App"), Qt::LeftButton);
    EXPECT_TRUE(rig.store->trusted().isEmpty());
    EXPECT_FALSE(card->isVisible());
    // A second click that arrives late changes nothing and arms no save.
    const std::size_t pending = rig.sched.pendingCount();
    // The late click is played straight on the store, with an id it no longer holds; an unchanged
    // pending count in the scheduler shows that no save was armed.
    rig.store->unmute(QStringLiteral("com.only.App"));
    EXPECT_EQ(rig.sched.pendingCount(), pending);

    // The save comes once the writer has rested after the last one.
    ASSERT_TRUE(rig.settleSaves());
    rig.sched.advance(10.0);
    // Copied out now because the store is gone by the time the file is read. Read before the
    // store's reset, the file might still hold the list with the app in it.
    const QString statePath = rig.store->statePath();
    rig.view.reset();
    rig.model.reset();
    rig.store.reset(); // waits for the writer
    QFile f(statePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(f.readAll()).object().value("trusted").toArray().isEmpty());
}

TEST_F(AlertsTabTest, EachSensorCardWritesOnlyItsOwnSetting) {
    for (SensorAlertCard* card : tab()->sensorCards()) {
        SCOPED_TRACE(toString(card->sensor()).toStdString());
        // Slot i has to belong to kAllSensors[i], so the flags are read in that order. The camera
        // card, for one, must flip its own slot and leave the other three.
        const std::array<bool, 4> before{rig.settings.alertMic(), rig.settings.alertCamera(),
                                         rig.settings.alertLocation(), rig.settings.alertScreen()};
        QTest::mouseClick(card->toggle(), Qt::LeftButton, {}, card->toggle()->switchRect().center().toPoint());
        const std::array<bool, 4> after{rig.settings.alertMic(), rig.settings.alertCamera(),
                                        rig.settings.alertLocation(), rig.settings.alertScreen()};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(after[i], kAllSensors[i] == card->sensor() ? !before[i] : before[i]) << i;
        // Each card ends muted after one click, so each alert has to start switched on.
        EXPECT_EQ(card->look().status, "Muted");
    }
    const auto& cards = tab()->sensorCards();
    EXPECT_EQ(cards[0]->sensor(), Sensor::mic);
    EXPECT_EQ(cards[3]->sensor(), Sensor::screen);
    EXPECT_LT(cards[0]->y(), cards[2]->y()); // two rows of two
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_LT(cards[0]->x(), cards[1]->x());
}

TEST_F(AlertsTabTest, DurationMenusOfferTheirOptions) {
    const auto muted = AlertsTab::mutedDurationOptions();
    const auto unmuted = AlertsTab::unmutedDurationOptions();
    ASSERT_EQ(muted.size(), 4u);
    EXPECT_EQ(muted.back(), std::make_pair(PillDuration::hidden, QStringLiteral("Don’t show notifications")));
    EXPECT_EQ(muted[2].second, QStringLiteral("4–5 seconds (default)"));
    ASSERT_EQ(unmuted.size(), 3u);
    for (const auto& o : unmuted) EXPECT_NE(o.first, PillDuration::hidden);
    auto* menu = static_cast<GlassDropdownBase*>(tab()->unmutedDuration());
    EXPECT_EQ(menu->labels(), (QStringList{"1 second", "2 seconds", "4–5 seconds (default)"}));
}

TEST_F(AlertsTabTest, ChangesMadeElsewhereShowAtOnce) {
    AlertsTab* t = tab();
    rig.settings.setAlertLocation(false);
    EXPECT_EQ(t->sensorCards()[2]->look().status, "Muted");
    rig.settings.setFloatingPill(false);
    EXPECT_FALSE(static_cast<VellinToggle*>(t->floatingToggle())->isOn());
    EXPECT_TRUE(t->mutedDuration()->isEnabled()); // the menus stay usable with the pill off
    rig.settings.setMutedPillDuration(PillDuration::hidden);
    EXPECT_EQ(static_cast<GlassDropdownBase*>(t->mutedDuration())->currentLabel(), "Don’t show notifications");
}

TEST(MutedAppChip, AnAppNameIsShownAsPlainText) {
    TempDir dir;
    ScopedEnv home("XDG_DATA_HOME", dir.path().toUtf8());
    // Points at a folder that is not created, so the machine's own desktop entries cannot answer
    // the lookup.
    ScopedEnv dirs("XDG_DATA_DIRS", dir.file("none").toUtf8());
    QDir().mkpath(dir.file("applications"));
    QFile entry(dir.file("applications/com.example.Tag.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nExec=x\nName=<b>x</b>\n");
    entry.close();
    // Drops names looked up by earlier tests; the same call at the end keeps this test's entry
    // from later ones.
    AppInfo::clearCaches();
    int unmuted = 0;
    MutedAppChip chip(QStringLiteral("com.example.Tag"), [&] { ++unmuted; });
    EXPECT_EQ(chip.name(), "<b>x</b>");
    EXPECT_EQ(chip.accessibleName(), "Unmute <b>x</b>");
    // The tooltip is rich text that shows the name's characters, not its markup.
    EXPECT_TRUE(chip.toolTip().contains("Unmute &lt;b&gt;x&lt;/b&gt;"));
    // A tooltip that Qt takes for plain text would show the escapes themselves instead of the
    // characters they stand for.
    EXPECT_TRUE(Qt::mightBeRichText(chip.toolTip()));
    // No layout sizes the chip here, and mouseClick without a position aims at the widget's
    // centre.
    chip.resize(chip.sizeHint());
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(unmuted, 1);
    AppInfo::clearCaches();
}

} // namespace
} // namespace kv::test

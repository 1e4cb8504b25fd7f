// The settings panel's frame: sections, size rules, fit or scroll, the tab pill, the footer, the
// permission refresh on showing and the reset confirmation.
#include "SettingsRig.h"

#include "kit/DockButtons.h"
#include "kit/GlassToggle.h"
#include "kit/NotchDockBar.h"
#include "settings/PermissionsTab.h"
#include "settings/ResetSheet.h"
#include "settings/SettingsTabBar.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(SettingsSection, TitlesAreTheStoredFormAndReadBackExactly) {
    const char* titles[] = {"Permissions", "Alerts", "Captures", "Away", "General"};
    for (std::size_t i = 0; i < kAllSettingsSections.size(); ++i) {
        EXPECT_EQ(title(kAllSettingsSections[i]), QString::fromLatin1(titles[i]));
        EXPECT_EQ(settingsSectionFromString(QString::fromLatin1(titles[i])), kAllSettingsSections[i]);
    }
    for (const char* other : {"permissions", "Permissions ", "", "access", "GENERAL"})
        EXPECT_EQ(settingsSectionFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(SettingsView, BodyHeightAndWidthFollowTheViewport) {
    const struct {
        qreal maxHeight, topInset, expected;
    } heights[] = {{520, 0, 392}, {520, 32, 360}, {300, 0, 220}, {1000, 0, 460}};
    for (const auto& c : heights) EXPECT_EQ(SettingsView::maxBodyHeight(c.maxHeight, c.topInset), c.expected);
    EXPECT_EQ(SettingsView::panelWidth(900), 748);
    EXPECT_EQ(SettingsView::panelWidth(700), 700);

    SettingsRig rig;
    rig.viewport.setMaxWidth(700);
    SettingsView& view = rig.makeView();
    EXPECT_EQ(view.width(), 700);
    rig.viewport.setMaxWidth(900);
    rig.settle();
    EXPECT_EQ(view.width(), 748);
}

class SettingsFrame : public ::testing::Test {
protected:
    QAbstractButton* footerButton(const QString& tip) {
        for (QAbstractButton* b : rig.view->footer()->findChildren<QAbstractButton*>())
            if (b->toolTip() == tip) return b;
        ADD_FAILURE() << "no footer button " << tip.toStdString();
        return nullptr;
    }
    void muteMany(int n) {
        for (int i = 0; i < n; ++i) rig.store->mute(QStringLiteral("com.example.App%1").arg(i));
        rig.settle();
    }
    SettingsRig rig;
};

TEST_F(SettingsFrame, ShortSectionsFitAndLongOnesScrollWithinTheBodyHeight) {
    SettingsView& view = rig.makeView(SettingsSection::away);
    EXPECT_FALSE(view.isScrolling());
    EXPECT_EQ(view.sectionArea()->height(), view.sectionBody()->height());
    EXPECT_FALSE(view.sectionArea()->verticalScrollBar()->isVisible());
    const int shortPanel = view.height();

    view.state().setSection(SettingsSection::alerts, false);
    muteMany(40);
    EXPECT_TRUE(view.isScrolling());
    EXPECT_EQ(view.sectionArea()->height(), 392); // maxHeight 520, no top inset
    EXPECT_GT(view.height(), shortPanel);
    QScrollBar* bar = view.sectionArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    view.state().setSection(SettingsSection::away, true);
    rig.settle();
    EXPECT_EQ(view.height(), shortPanel);
    view.state().setSection(SettingsSection::alerts, true);
    rig.settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SettingsFrame, TheTabPillSpringsToItsTabOrJumpsUnderReduceMotion) {
    SettingsView& view = rig.makeView();
    SettingsTabBar* tabs = view.tabBar();
    QTest::mouseClick(tabs->tab(SettingsSection::away), Qt::LeftButton);
    EXPECT_EQ(view.state().section(), SettingsSection::away);
    EXPECT_TRUE(tabs->isMoving());
    EXPECT_NE(tabs->pillRect(), tabs->pillTarget());
    rig.sched.advance(2.0);
    EXPECT_FALSE(tabs->isMoving());
    EXPECT_EQ(tabs->pillRect(), QRectF(tabs->tab(SettingsSection::away)->geometry()));

    setReduceMotion(true);
    QTest::mouseClick(tabs->tab(SettingsSection::general), Qt::LeftButton);
    EXPECT_EQ(view.state().section(), SettingsSection::general);
    EXPECT_FALSE(tabs->isMoving());
    EXPECT_EQ(tabs->pillRect(), QRectF(tabs->tab(SettingsSection::general)->geometry()));
    for (SettingsSection s : kAllSettingsSections) EXPECT_EQ(tabs->tab(s)->isChecked(), s == SettingsSection::general);
}

TEST_F(SettingsFrame, CheckFolderCoverageOpensCapturesWithoutTheSpring) {
    rig.model->configureCaptureMonitor(rig.dir.path(), false, true);
    SettingsView& view = rig.makeView();
    auto* permissions = view.sectionBody()->findChild<PermissionsTab*>();
    ASSERT_TRUE(permissions);
    ASSERT_FALSE(permissions->coverageButton()->isHidden());
    QTest::mouseClick(permissions->coverageButton(), Qt::LeftButton);
    EXPECT_EQ(view.state().section(), SettingsSection::captures);
    EXPECT_TRUE(view.state().showCoverage());
    EXPECT_FALSE(view.tabBar()->isMoving());
}

TEST_F(SettingsFrame, ResetEmptiesMutedAppsAndFirstUsesAndKeepsTheHistory) {
    rig.mute({"com.a.App", "com.b.App", "com.c.App"});
    for (int i = 0; i < 10; ++i) rig.store->markSeen(QStringLiteral("key%1").arg(i));
    WatchEvent kept;
    kept.id = QUuid::createUuid();
    kept.sensor = Sensor::mic;
    kept.bundleID = QStringLiteral("com.a.App");
    kept.appName = QStringLiteral("A");
    kept.start = rig.clock.now();
    rig.store->insert(kept);
    rig.sched.advance(5.0);
    SettingsView& view = rig.makeView(SettingsSection::general);

    view.state().setConfirmReset(true);
    ASSERT_TRUE(view.resetSheet()->isVisible());
    QTest::mouseClick(view.resetSheet()->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(view.state().confirmReset());
    EXPECT_FALSE(view.resetSheet()->isVisible());
    EXPECT_TRUE(rig.store->trusted().isEmpty());
    EXPECT_TRUE(rig.store->markSeen(QStringLiteral("key3"))); // a first use again
    ASSERT_EQ(rig.store->events().size(), 1);
    EXPECT_EQ(rig.store->events().front().id, kept.id);

    // The debounced save writes the emptied sets.
    const QString statePath = rig.store->statePath();
    rig.store->unmute(QStringLiteral("nobody")); // changes nothing
    rig.sched.advance(1.0);
    rig.view.reset();
    rig.model.reset();
    rig.store.reset(); // waits for the writer
    QFile f(statePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_TRUE(state.value("trusted").toArray().isEmpty());
    EXPECT_EQ(state.value("seen").toArray().size(), 1); // only the mark made after the reset
}

TEST_F(SettingsFrame, CancelAndEscapeChangeNothing) {
    rig.mute({"com.a.App"});
    SettingsView& view = rig.makeView(SettingsSection::general);
    view.state().setConfirmReset(true);
    QTest::mouseClick(view.resetSheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view.state().confirmReset());
    EXPECT_EQ(rig.store->trusted().size(), 1);

    view.state().setConfirmReset(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view.resetSheet(), &enter);
    EXPECT_TRUE(view.state().confirmReset()); // Return is not "Reset"
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.resetSheet(), &escape);
    EXPECT_FALSE(view.state().confirmReset());
    EXPECT_EQ(rig.store->trusted().size(), 1);
}

TEST_F(SettingsFrame, ShowingRereadsTheInputPermissionAndRestartsARunningMonitor) {
    rig.settings.setTrackKeyboard(true);
    rig.model->start();
    rig.makeView();
    rig.doubles.system->lock();
    ASSERT_TRUE(rig.doubles.input->running);
    rig.log.calls.clear();
    QList<bool> published;
    QObject::connect(rig.model.get(), &AppModel::inputAccessGrantedChanged, [&](bool g) { published << g; });

    rig.doubles.input->access = true;
    rig.viewport.setIsVisible(true);
    EXPECT_EQ(published, QList<bool>{true});
    EXPECT_EQ(rig.log.of("input"), QStringList{"input.start"});

    rig.viewport.setIsVisible(false);
    rig.viewport.setIsVisible(true);
    EXPECT_EQ(published, QList<bool>{true});
    EXPECT_EQ(rig.log.of("input"), QStringList{"input.start"});
}

TEST_F(SettingsFrame, FooterItemsCallTheirSlotsAndEmptySlotsDoNothing) {
    SettingsView& view = rig.makeView();
    QStringList called;
    rig.model->openMain = [&] { called << "main"; };
    rig.model->openConnections = [&] { called << "connections"; };
    rig.model->openSettings = [&] { called << "settings"; };
    const char* tips[] = {"Back to Kestravine overview", "Inspect network connections and open files", "Close Settings"};
    for (const char* tip : tips) QTest::mouseClick(footerButton(QString::fromLatin1(tip)), Qt::LeftButton);
    EXPECT_EQ(called, (QStringList{"main", "connections", "settings"}));

    rig.model->openMain = nullptr;
    rig.model->openConnections = nullptr;
    rig.model->openSettings = nullptr;
    for (const char* tip : tips) QTest::mouseClick(footerButton(QString::fromLatin1(tip)), Qt::LeftButton);
    EXPECT_EQ(called.size(), 3);
    EXPECT_EQ(footerButton("Close Settings")->accessibleName(), "Close Settings");
    (void)view;
}

TEST_F(SettingsFrame, TheAwaySwitchAndTheDockFrostFollowTheSettings) {
    SettingsView& view = rig.makeView();
    auto* toggle = view.footer()->findChild<ZfToggle*>();
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->toolTip(), "Track enabled activity while the computer is locked");
    ASSERT_TRUE(rig.settings.awayMode());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    EXPECT_FALSE(rig.settings.awayMode());
    rig.settings.setAwayMode(true);
    EXPECT_TRUE(toggle->isOn());
    rig.sched.advance(1.0);
    EXPECT_EQ(toggle->knobPosition(), 1);

    rig.settings.setFrost(25);
    EXPECT_EQ(view.footer()->frost(), 25);
}

} // namespace
} // namespace kv::test

// Renders the settings panel offscreen into KV_SCREENS_DIR: every section, the permission states,
// the muted apps, the reset sheet, and the pills, cards, chips and credit in their states. The panel
// is always drawn dark: each view is rendered under the light and the dark desktop appearance and the
// two must come out the same.
#include "ScreenCanvas.h"

#include "settings/SettingsRig.h"

#include "kit/GlassSegmentedPicker.h"
#include "kit/Theme.h"
#include "settings/AlertsTab.h"
#include "platform/DesktopOpener.h"
#include "settings/CreatorCredit.h"
#include "settings/MutedAppChip.h"
#include "settings/MutedAppsCard.h"
#include "settings/SensorAlertCard.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsTabBar.h"

#include <QDir>
#include <QEnterEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

using screens::canvas;
using screens::save;
using test::SettingsRig;

QImage render(QWidget& w) {
    QImage image = canvas(w.size(), Theme::window());
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Renders under both appearances, checks they match, and saves the dark one.
void shoot(QWidget& w, const QString& name, SettingsRig* rig = nullptr) {
    Theme::setAppearance(Appearance::light);
    if (rig) rig->settle();
    const QImage light = render(w);
    Theme::setAppearance(Appearance::dark);
    if (rig) rig->settle();
    const QImage dark = render(w);
    Theme::setAppearance(Appearance::light);
    EXPECT_TRUE(light == dark) << name.toStdString() << " differs between the light and the dark desktop";
    save(dark, name + QStringLiteral(".png"), w.size());
}

void hover(QWidget& w) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&w, &enter);
}

TEST(SettingsScreens, EverySection) {
    SettingsRig rig;
    rig.viewport.setMaxHeight(700);
    rig.viewport.setIsVisible(true);
    SettingsView& view = rig.makeView();
    for (SettingsSection s : kAllSettingsSections) {
        view.state().setSection(s, false);
        rig.settle();
        shoot(view, QStringLiteral("settings-") + title(s).toLower(), &rig);
    }
}

TEST(SettingsScreens, ASettingsFileThatCouldNotBeRead) {
    SettingsRig rig;
    rig.viewport.setMaxHeight(700);
    rig.viewport.setIsVisible(true);
    test::UnreadableDefaultsStore broken({QDir::homePath() + QStringLiteral("/.config/Kestravine/defaults.json"),
                                          QDir::homePath() + QStringLiteral("/.config/Kestravine/defaults-recovery-"
                                                                            "0F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6.json")});
    AppSettings settings(broken);
    SettingsView& view = rig.makeView(SettingsSection::access, &settings);
    shoot(view, QStringLiteral("settings-file-unreadable-permissions"), &rig);
    view.state().setSection(SettingsSection::general, false);
    rig.settle();
    shoot(view, QStringLiteral("settings-file-unreadable-general"), &rig);

    // The keyboard on the "Keep history" picker while nothing is removed: Right and Down have put the
    // ring on a length, none chosen yet. Space chooses it, and the notice drops the hold's sentence.
    // Only a window on the (offscreen) screen becomes active and gives the focus.
    view.hide();
    view.setAttribute(Qt::WA_DontShowOnScreen, false);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    rig.settle();
    GlassSegmentedPickerBase* picker = nullptr;
    for (auto* p : view.findChildren<GlassSegmentedPickerBase*>())
        if (p->title() == QStringLiteral("Keep history")) picker = p;
    ASSERT_NE(picker, nullptr);
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_EQ(picker->ringedIndex(), 1);
    ASSERT_TRUE(settings.pruneHeld());
    shoot(view, QStringLiteral("settings-file-unreadable-general-ringed"), &rig);
    QTest::keyClick(picker, Qt::Key_Space);
    ASSERT_FALSE(settings.pruneHeld());
    rig.sched.advance(1.0); // the chosen length's highlight at rest
    rig.settle();
    shoot(view, QStringLiteral("settings-file-unreadable-general-chosen"), &rig);
}

// A later start of a hold on a settings file in a read-only store: the picker marks no length, the
// notice under it says why, and every section says that changes cannot be saved.
TEST(SettingsScreens, HistoryKeptWholeAndSettingsThatCannotBeSaved) {
    SettingsRig rig;
    rig.viewport.setMaxHeight(700);
    rig.viewport.setIsVisible(true);
    test::UnsavableDefaultsStore defaults;
    defaults.setValue(AppSettings::kPruneHoldKey, true);
    defaults.tell(QDir::homePath() + QStringLiteral("/dotfiles/kestravine/defaults.json"));
    AppSettings settings(defaults);
    SettingsView& view = rig.makeView(SettingsSection::general, &settings);
    shoot(view, QStringLiteral("settings-history-held-unsavable-general"), &rig);
    settings.setHistoryDays(30);
    defaults.tell(QString());
    rig.settle();
    shoot(view, QStringLiteral("settings-history-hold-ended-general"), &rig);
}

TEST(SettingsScreens, PermissionStates) {
    SettingsRig rig;
    rig.viewport.setIsVisible(true);
    SettingsView& view = rig.makeView();
    for (bool granted : {false, true})
        for (bool root : {false, true}) {
            rig.doubles.input->access = granted;
            rig.model->refreshInputAccess();
            rig.model->configureCaptureMonitor(root ? rig.dir.path() : QString(), false, true);
            rig.settle();
            shoot(view,
                  QStringLiteral("settings-permissions-%1-%2")
                      .arg(granted ? "granted" : "missing", root ? "watched" : "unwatched"),
                  &rig);
        }
}

TEST(SettingsScreens, AlertsWithMutedApps) {
    SettingsRig rig;
    rig.viewport.setIsVisible(true);
    SettingsView& view = rig.makeView(SettingsSection::alerts);
    shoot(view, QStringLiteral("settings-alerts-none-muted"), &rig);
    for (int i = 0; i < 40; ++i) rig.store->mute(QStringLiteral("com.example.App%1").arg(i, 2, 10, QLatin1Char('0')));
    rig.settle();
    shoot(view, QStringLiteral("settings-alerts-40-muted-top"), &rig);
    view.sectionArea()->verticalScrollBar()->setValue(view.sectionArea()->verticalScrollBar()->maximum() / 2);
    shoot(view, QStringLiteral("settings-alerts-40-muted-scrolled"), &rig);
}

TEST(SettingsScreens, ResetSheet) {
    SettingsRig rig;
    rig.viewport.setIsVisible(true);
    SettingsView& view = rig.makeView(SettingsSection::general);
    view.state().setConfirmReset(true);
    shoot(view, QStringLiteral("settings-reset-sheet"), &rig);
}

TEST(SettingsScreens, PillsInEveryState) {
    using Tone = SettingsPillButtonStyle::Tone;
    const QSize size(560, 190);
    QImage image = canvas(size, Theme::window());
    QPainter p(&image);
    const ZfButtonLabel label{QStringLiteral("Open"), std::nullopt, QStringLiteral("arrow.up.right")};
    int y = 10;
    for (Tone tone : {Tone::neutral, Tone::danger})
        for (bool compact : {false, true}) {
            int x = 10;
            for (bool hovered : {false, true})
                for (bool pressed : {false, true}) {
                    const SettingsPillButtonStyle style{tone, compact, false};
                    const QSizeF s = style.sizeFor(label.sizeHint(SettingsPillButtonStyle::font()));
                    style.paint(p, QRectF(QPointF(x, y), s), label, hovered, pressed);
                    x += 100;
                }
            y += 36;
        }
    const SettingsPillButtonStyle wide{Tone::neutral, false, true};
    wide.paint(p, QRectF(10, y, 540, 26), label, false, false);
    p.end();
    save(image, QStringLiteral("settings-pills.png"), size);
}

TEST(SettingsScreens, CardsAndChips) {
    SettingsRig rig;
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(520, 200);
    bool on = true, off = false;
    auto* a = new SensorAlertCard(Sensor::camera, Binding<bool>::of(on), &host);
    auto* b = new SensorAlertCard(Sensor::screen, Binding<bool>::of(off), &host);
    auto* c = new SensorAlertCard(Sensor::mic, Binding<bool>::of(on), &host);
    auto* d = new SensorAlertCard(Sensor::location, Binding<bool>::of(off), &host);
    auto* chip = new MutedAppChip(QStringLiteral("<b>x</b>"), nullptr, &host);
    auto* hot = new MutedAppChip(QStringLiteral("com.example.Hovered"), nullptr, &host);
    a->setGeometry(10, 10, 240, 48);
    b->setGeometry(260, 10, 240, 48);
    c->setGeometry(10, 68, 240, 48);
    d->setGeometry(260, 68, 240, 48);
    chip->setGeometry(10, 130, 180, chip->sizeHint().height());
    hot->setGeometry(200, 130, 180, hot->sizeHint().height());
    host.show();
    hover(*c);
    hover(*d);
    hover(*hot);
    shoot(host, QStringLiteral("settings-cards-and-chips"));
}

TEST(SettingsScreens, Credit) {
    SettingsRig rig;
    rig.viewport.setIsVisible(true);
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(560, 170);
    // A desktop with a browser for the site: the card is a link with its pill.
    bool browser = true;
    DesktopOpener::setSystemProbe({[] { return true; }, [&browser](const QString&) { return browser; }, {}});
    struct Restore {
        ~Restore() { DesktopOpener::setSystemProbe(DesktopOpener::standard()); }
    } restore;
    auto* still = new CreatorCredit(&rig.viewport, &host);
    auto* hovered = new CreatorCredit(&rig.viewport, &host);
    still->setGeometry(10, 10, 540, still->sizeHint().height());
    hovered->setGeometry(10, 64, 540, hovered->sizeHint().height());
    host.show();
    rig.clock.advance(seconds(1.3)); // a lit stretch in the monogram, the shimmer under way
    hover(*hovered);
    rig.sched.advance(0.25);
    shoot(host, QStringLiteral("settings-credit"));
    setReduceMotion(true);
    shoot(host, QStringLiteral("settings-credit-reduce-motion"));
    setReduceMotion(false);

    // None: plain text, the site named without the pill, and the pointer over it changes nothing.
    browser = false;
    host.hide();
    host.show();
    hover(*hovered);
    rig.sched.advance(0.25);
    ASSERT_FALSE(hovered->isLink());
    shoot(host, QStringLiteral("settings-credit-no-browser"));
}

} // namespace
} // namespace kv

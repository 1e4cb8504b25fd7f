// Renders the Captures, Away and General sections offscreen into KV_SCREENS_DIR in their main
// states, each under the light and the dark desktop appearance (the panel is always dark, so the two
// must match). Long sections are also rendered whole, outside the panel's scrolling area.
#include "ScreenCanvas.h"

#include "settings/SettingsRig.h"

#include "core/LoginItem.h"
#include "kit/Theme.h"
#include "settings/AwayTab.h"
#include "settings/CapturesTab.h"
#include "settings/GeneralTab.h"

#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv {
namespace {

using screens::canvas;
using screens::save;
using test::SettingsRig;
using Access = AppModel::Access;

// Renders `w` under both appearances, checks they match and saves the dark one.
void shootBoth(QWidget& w, const QString& name, SettingsRig& rig) {
    QImage images[2];
    int i = 0;
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        Theme::setAppearance(a);
        rig.settle();
        images[i] = canvas(w.size(), Theme::window());
        w.render(&images[i++], QPoint(), QRegion(), QWidget::DrawChildren);
    }
    Theme::setAppearance(Appearance::light);
    EXPECT_TRUE(images[0] == images[1]) << name.toStdString() << " differs between the light and the dark desktop";
    save(images[1], name + QStringLiteral(".png"), w.size());
}

// The panel on a section, and that section's body whole at the panel's content width.
void shootSection(SettingsRig& rig, SettingsSection section, const QString& name) {
    SettingsView& view = *rig.view;
    view.state().setSection(section, false);
    rig.settle();
    shootBoth(view, QStringLiteral("settings-") + name, rig);

    QWidget host; // the canvas gives the panel's background
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(30, 2, 30, 18);
    QWidget* tab = nullptr;
    if (section == SettingsSection::captures) tab = new CapturesTab(view.context());
    if (section == SettingsSection::away) tab = new AwayTab(view.context());
    if (section == SettingsSection::general) tab = new GeneralTab(view.context());
    column->addWidget(tab);
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    host.resize(int(SettingsView::kMaxWidth), host.heightForWidth(int(SettingsView::kMaxWidth)) > 0
                                                  ? host.heightForWidth(int(SettingsView::kMaxWidth))
                                                  : host.sizeHint().height());
    rig.settle();
    shootBoth(host, QStringLiteral("settings-") + name + QStringLiteral("-whole"), rig);
}

class SettingsTabScreens : public ::testing::Test {
protected:
    SettingsTabScreens() {
        rig.viewport.setMaxHeight(760);
        rig.viewport.setMaxWidth(1512);
        rig.viewport.setIsVisible(true);
        rig.model->start();
        rig.makeView();
    }
    SettingsRig rig;
};

TEST_F(SettingsTabScreens, Captures) {
    shootSection(rig, SettingsSection::captures, QStringLiteral("captures-no-folder"));

    // A long folder the watch cannot start on, its list open with one row per access state.
    const QString home = QDir::homePath();
    rig.doubles.capture->startSucceeds = false;
    rig.settings.setScreenshotFolder(home + QStringLiteral("/Pictures/Screenshots/2026/Client projects/Kestravine "
                                                           "design reviews/Exports waiting for sign-off"));
    rig.view->state().setShowCoverage(true);
    rig.doubles.capture->onAccess(home + QStringLiteral("/Pictures/Readable"), Access::readable);
    rig.doubles.capture->onAccess(home + QStringLiteral("/Pictures/Locked <b>away</b>"), Access::inaccessible);
    rig.doubles.capture->onAccess(QStringLiteral("/Volumes/Gone"), Access::missing);
    shootSection(rig, SettingsSection::captures, QStringLiteral("captures-problem"));

    // The whole home folder: the root and its seven folders.
    rig.doubles.capture->startSucceeds = true;
    rig.settings.setWatchHomeForCaptures(true);
    shootSection(rig, SettingsSection::captures, QStringLiteral("captures-home"));
}

TEST_F(SettingsTabScreens, Away) {
    rig.settings.setTrackKeyboard(false);
    rig.settings.setTrackUSB(false);
    shootSection(rig, SettingsSection::away, QStringLiteral("away-on"));
    rig.settings.setAwayMode(false);
    shootSection(rig, SettingsSection::away, QStringLiteral("away-off"));
}

TEST_F(SettingsTabScreens, General) {
    shootSection(rig, SettingsSection::general, QStringLiteral("general-plain"));
    rig.model->login().setNotice(LoginItem::kApprovalNotice);
    rig.settings.setHistoryDays(14);
    shootSection(rig, SettingsSection::general, QStringLiteral("general-notice-14-days"));
}

} // namespace
} // namespace kv

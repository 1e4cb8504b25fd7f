// The Permissions section: badge and buttons by state, and the links each "Open" asks the desktop to open.
#include "SettingsRig.h"
#include "UrlCatcher.h"

#include "settings/PermissionRow.h"
#include "settings/PermissionsTab.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

PermissionsTab* permissions(SettingsView& view) { return view.sectionBody()->findChild<PermissionsTab*>(); }

TEST(PermissionsTab, BadgeAndButtonsFollowTheGrantAndTheCaptureRoot) {
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    ASSERT_TRUE(tab);
    const struct {
        bool granted, root;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "granted " << c.granted << " root " << c.root);
        rig.doubles.input->access = c.granted;
        rig.model->refreshInputAccess();
        rig.model->configureCaptureMonitor(c.root ? rig.dir.path() : QString(), false, true);
        rig.settle();
        EXPECT_EQ(tab->inputRow()->showsBadge(), c.granted);
        EXPECT_FALSE(tab->diskRow()->showsBadge());
        EXPECT_FALSE(tab->inputRow()->openButton()->isHidden());
        EXPECT_FALSE(tab->diskRow()->openButton()->isHidden());
        EXPECT_EQ(tab->requestButton()->isVisible(), !c.granted);
        EXPECT_EQ(tab->coverageButton()->isVisible(), c.root);
    }
}

TEST(PermissionsTab, OpenButtonsOpenTheirPanes) {
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    UrlCatcher catcher(QStringLiteral("x-apple.systempreferences"));
    QTest::mouseClick(tab->inputRow()->openButton(), Qt::LeftButton);
    QTest::mouseClick(tab->diskRow()->openButton(), Qt::LeftButton);
    EXPECT_EQ(catcher.opened,
              (QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
                           "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"}));
    EXPECT_EQ(tab->diskRow()->openButton()->toolTip(), "Open Full Disk Access in System Settings");
    EXPECT_EQ(tab->diskRow()->openButton()->accessibleName(), "Open Full Disk Access in System Settings");
    EXPECT_EQ(tab->inputRow()->openButton()->toolTip(), "Open Input Monitoring in System Settings");
}

TEST(PermissionsTab, RequestAsksForAccessAndDropsTheButtonOnceGranted) {
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    rig.doubles.input->grantOnRequest = true;
    QTest::mouseClick(tab->requestButton(), Qt::LeftButton);
    EXPECT_EQ(rig.log.of("input"), QStringList{"input.requestAccess"});
    EXPECT_TRUE(rig.model->inputAccessGranted());
    EXPECT_TRUE(tab->requestButton()->isHidden());
    EXPECT_TRUE(tab->inputRow()->showsBadge());
}

} // namespace
} // namespace kv::test


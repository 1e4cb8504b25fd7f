// The Permissions section: badge and buttons by state, and the links each "Open" asks the desktop to open.
#include "SettingsRig.h"
#include "UrlCatcher.h"
#include "support/SchemeHandlerApps.h"

#include "settings/PermissionRow.h"
#include "settings/PermissionsTab.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Finds the tab by its type in the section now shown, and answers null where that section has no
// such tab.
PermissionsTab* permissions(SettingsView& view) { return view.sectionBody()->findChild<PermissionsTab*>(); }

TEST(PermissionsTab, BadgeAndButtonsFollowTheGrantAndTheCaptureRoot) {
    // Stands for a desktop that opens settings links. Without it both Open buttons would be
    // hidden, as the next test shows, so it is in place before the view is built.
    SchemeHandlerApps apps(QStringLiteral("x-apple.systempreferences"));
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    ASSERT_TRUE(tab);
    const struct {
        bool granted, root;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    // All four cases run on one view, so the changes between them are tested too. From the second
    // to the third the grant appears and the folder goes away in the same step.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "granted " << c.granted << " root " << c.root);
        rig.doubles.input->access = c.granted;
        // Changing the double does not tell the model anything; it has to ask again. An empty path
        // in the next call means that no capture folder is set.
        rig.model->refreshInputAccess();
        rig.model->configureCaptureMonitor(c.root ? rig.dir.path() : QString(), false, true);
        rig.settle();
        EXPECT_EQ(tab->inputRow()->showsBadge(), c.granted);
        // The folder row has no badge in any of the four cases, even with both the grant and a
        // folder. The grant moves only the badge of the input row and the request button, and the
        // folder only the coverage button.
        EXPECT_FALSE(tab->diskRow()->showsBadge());
        EXPECT_FALSE(tab->inputRow()->openButton()->isHidden());
        EXPECT_FALSE(tab->diskRow()->openButton()->isHidden());
        EXPECT_EQ(tab->requestButton()->isVisible(), !c.granted);
        EXPECT_EQ(tab->coverageButton()->isVisible(), c.root);
    }
}

TEST(PermissionsTab, RowsNameTheLinuxAccessAndHowToGrantIt) {
    SchemeHandlerApps none; // no application opens settings links on this desktop
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    // Reads the "text" property by name, which covers labels, buttons and other widgets without a
    // list of types. A widget without that property gives an empty string and is left out.
    const QStringList texts = [&] {
        QStringList out;
        for (const QWidget* w : tab->findChildren<QWidget*>())
            if (const QString t = w->property("text").toString(); !t.isEmpty()) out << t;
        return out;
    }();
    // The line break between two texts keeps a phrase from being matched across them.
    const QString all = texts.join(u'\n');
    for (const char* word : {"macOS", "Input Monitoring", "Full Disk Access", "System Settings", "Privacy"})
        EXPECT_FALSE(all.contains(QLatin1String(word))) << word << " in " << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("/dev/input/event*"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("input group"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("watched folders"))) << all.toStdString();
    EXPECT_TRUE(tab->inputRow()->openButton()->isHidden()) << "nothing would open";
    EXPECT_TRUE(tab->diskRow()->openButton()->isHidden()) << "nothing would open";
}

TEST(PermissionsTab, OpenButtonsOpenTheirPanes) {
    SchemeHandlerApps apps(QStringLiteral("x-apple.systempreferences"));
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    // Takes the links in the order they are opened, so the input row's must come first in the list
    // below.
    UrlCatcher catcher(QStringLiteral("x-apple.systempreferences"));
    QTest::mouseClick(tab->inputRow()->openButton(), Qt::LeftButton);
    QTest::mouseClick(tab->diskRow()->openButton(), Qt::LeftButton);
    EXPECT_EQ(catcher.opened,
              (QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
                           "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"}));
    EXPECT_EQ(tab->diskRow()->openButton()->toolTip(), "Open Folder Access in the desktop settings");
    EXPECT_EQ(tab->diskRow()->openButton()->accessibleName(), "Open Folder Access in the desktop settings");
    EXPECT_EQ(tab->inputRow()->openButton()->toolTip(), "Open Input Devices in the desktop settings");
}

TEST(PermissionsTab, RequestAsksForAccessAndDropsTheButtonOnceGranted) {
    SettingsRig rig;
    SettingsView& view = rig.makeView();
    PermissionsTab* tab = permissions(view);
    // The double grants access as soon as it is asked, as if the user had agreed at once.
    rig.doubles.input->grantOnRequest = true;
    QTest::mouseClick(tab->requestButton(), Qt::LeftButton);
    // Exactly one request may be logged: building the view must not ask by itself, and the click
    // must not ask twice.
    EXPECT_EQ(rig.log.of("input"), QStringList{"input.requestAccess"});
    // The test does not refresh the model here, unlike in the first test, so the request itself
    // must bring the new state to the model and the tab.
    EXPECT_TRUE(rig.model->inputAccessGranted());
    EXPECT_TRUE(tab->requestButton()->isHidden());
    EXPECT_TRUE(tab->inputRow()->showsBadge());
}

} // namespace
} // namespace kv::test


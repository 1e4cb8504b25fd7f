// The Captures section over a real model: which rows and cards show, the folder choice, the
// coverage list and its probes, the restart, and settings changed elsewhere.
#include "TabRig.h"

#include "kit/GlassToggle.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "settings/CapturesTab.h"
#include "settings/DisclosureHeader.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsSurface.h"
#include "settings/WrappingText.h"

#include <QDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace kv {
namespace {

using Access = AppModel::Access;

// Runs the captures tab on a real model with a fake capture watcher beneath it. A click or a
// direct write changes a setting, the model derives the capture root from it and starts the
// watcher, and the tab shows or hides its rows by root, problem and coverage. The tests play the
// outside world: startSucceeds decides how a start ends, report() delivers an access answer, and
// chooser.answer is set before the click that asks for a folder. Whatever is set before make() is
// the opening state; later changes have to reach the live widgets.
class CapturesTabTest : public test::TabRig<CapturesTab> {
protected:
    QString home() const { return QDir::homePath(); }
    test::FakeCaptureWatcher& watcher() { return *rig.doubles.capture; }
    // Plays the watch's answer. A probe on the fake is just recorded, so a row's access changes
    // when a test calls this.
    void report(const QString& path, Access access) { watcher().onAccess(path, access); }
    // Asks whether the widget would show if its window did, so the window need not be on screen. A
    // widget inside a hidden card counts as not shown.
    static bool shown(const QWidget* w) { return w->isVisibleTo(w->window()); }

    // Rows carry their full path as object name, while the label shows a shortened one such as
    // ~/Desktop.
    QStringList rowPaths() const {
        QStringList paths;
        for (QWidget* row : tab->coverageRows()) paths << row->objectName();
        return paths;
    }
    // Null when no row has this path; the helpers below need a real row.
    QWidget* row(const QString& path) const {
        for (QWidget* r : tab->coverageRows())
            if (r->objectName() == path) return r;
        return nullptr;
    }
    // The access line of a row: its second one-line text label, below the path.
    static TextLabel* accessLine(QWidget* row) { return row->findChildren<TextLabel*>().at(1); }
    static SettingsPillButton* checkButton(QWidget* row) { return row->findChild<SettingsPillButton*>(); }
    int captureStarts() const { return int(rig.log.of("capture").count("capture.start")); }
};

TEST_F(CapturesTabTest, RowsCardsAndButtonsFollowTheSettingsAndTheModel) {
    make();
    // Home off, no folder: the folder row without "Stop", no alert row, no coverage card.
    EXPECT_TRUE(shown(tab->folderRow()));
    EXPECT_EQ(tab->folderCaption()->text(), "No folder selected");
    EXPECT_EQ(tab->folderCaption()->color(), Theme::textSecondary());
    EXPECT_FALSE(shown(tab->stopButton()));
    EXPECT_TRUE(shown(tab->chooseButton()));
    EXPECT_FALSE(shown(tab->alertRow()));
    EXPECT_FALSE(shown(tab->coverageCard()));

    // A folder: the model watches it, so the alert row and the card follow.
    rig.settings.setScreenshotFolder(home() + "/Pictures/Shots");
    EXPECT_EQ(tab->folderCaption()->text(), "~/Pictures/Shots");
    EXPECT_EQ(tab->folderCaption()->color(), Theme::textPrimary());
    EXPECT_TRUE(shown(tab->stopButton()));
    EXPECT_TRUE(shown(tab->alertRow()));
    EXPECT_TRUE(shown(tab->coverageCard()));
    EXPECT_EQ(tab->statusLabel()->text(), "Capture monitoring active");
    EXPECT_FALSE(shown(tab->problemText()));
    EXPECT_FALSE(shown(tab->restartButton()));

    // Home on hides the folder row but keeps the folder stored; off again shows it.
    rig.settings.setWatchHomeForCaptures(true);
    EXPECT_FALSE(shown(tab->folderRow()));
    EXPECT_TRUE(shown(tab->coverageCard()));
    EXPECT_TRUE(tab->homeToggle()->isOn());
    rig.settings.setWatchHomeForCaptures(false);
    EXPECT_TRUE(shown(tab->folderRow()));
    EXPECT_EQ(tab->folderCaption()->text(), "~/Pictures/Shots");

    // "Stop" stores the empty folder; the model publishes no root and the rest goes.
    tab->stopButton()->click();
    EXPECT_EQ(rig.settings.screenshotFolder(), "");
    EXPECT_EQ(rig.defaults.value("screenshotFolder"), DefaultValue(QString()));
    // An empty folder gives no root at all, not an empty path, and that hides the alert row and
    // the card.
    EXPECT_EQ(rig.model->captureRoot(), std::nullopt);
    EXPECT_FALSE(shown(tab->alertRow()));
    EXPECT_FALSE(shown(tab->coverageCard()));
    EXPECT_FALSE(shown(tab->stopButton()));
}

TEST_F(CapturesTabTest, AFolderTheWatchCannotStartOnShowsTheProblemAndRestarts) {
    // Armed before a folder is stored, so the first start on it already fails.
    watcher().startSucceeds = false;
    rig.settings.setScreenshotFolder("/srv/gone");
    make();
    // The model keeps the root although the start failed; without it the card that holds the
    // problem would be hidden.
    EXPECT_TRUE(shown(tab->coverageCard()));
    EXPECT_EQ(tab->statusLabel()->text(), "Capture monitoring unavailable");
    EXPECT_EQ(tab->statusLabel()->line().color, Theme::attention());
    EXPECT_EQ(tab->problemText()->text(), "The file event stream could not start.");
    EXPECT_TRUE(shown(tab->restartButton()));

    // The restart starts the watch again on the same root, and clears the problem when it runs.
    watcher().startSucceeds = true;
    // Read after the failed attempt, so the difference of one below is the button's own start.
    const int starts = captureStarts();
    tab->restartButton()->click();
    EXPECT_EQ(captureStarts(), starts + 1);
    EXPECT_EQ(watcher().roots.back(), "/srv/gone");
    EXPECT_EQ(tab->statusLabel()->text(), "Capture monitoring active");
    EXPECT_FALSE(shown(tab->problemText()));
    EXPECT_FALSE(shown(tab->restartButton()));
}

TEST_F(CapturesTabTest, ChoosingAFolderStoresItAndTheWatchFollows) {
    make();
    // No answer stands for a cancelled dialog: the request is made, and the setting and the root
    // stay as they were.
    chooser.answer = std::nullopt;
    tab->chooseButton()->click();
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests.back().startFolder, chooser.desktop);
    EXPECT_EQ(chooser.parents.back(), tab.get());
    EXPECT_EQ(rig.settings.screenshotFolder(), "");
    EXPECT_FALSE(shown(tab->coverageCard()));

    chooser.answer = "/srv/shots";
    tab->chooseButton()->click();
    EXPECT_EQ(rig.settings.screenshotFolder(), "/srv/shots");
    EXPECT_EQ(rig.model->captureRoot(), QString("/srv/shots"));
    EXPECT_TRUE(shown(tab->coverageCard()));

    // Next time it opens in the stored folder.
    tab->chooseButton()->click();
    EXPECT_EQ(chooser.requests.back().startFolder, "/srv/shots");
}

TEST_F(CapturesTabTest, CoverageRowsInCodePointOrderWithTheirAccess) {
    rig.settings.setWatchHomeForCaptures(true);
    make();
    EXPECT_FALSE(shown(tab->coverageList())); // starts collapsed
    tab->coverageDisclosure()->click();
    EXPECT_TRUE(state.showCoverage());
    EXPECT_TRUE(shown(tab->coverageList()));

    // This one tests the order: 'd' is 100 and 'V' is 86, so it comes after Videos, whereas an
    // order blind to case would put it next to Desktop. The home folder is first, being a prefix
    // of the rest.
    report(home() + "/desktop", Access::readable);
    const QString h = home();
    EXPECT_EQ(rowPaths(), (QStringList{h, h + "/Desktop", h + "/Documents", h + "/Downloads", h + "/Music",
                                       h + "/Pictures", h + "/Videos", h + "/desktop"}));

    report(h + "/Documents", Access::inaccessible);
    report(h + "/Music", Access::missing);
    struct Want { QString path; QString text; QColor color; };
    // The home folder had no report, so it keeps the unchecked text. Of these four states just the
    // inaccessible one takes the attention colour.
    for (const Want& w : {Want{h, "Access unchecked", Theme::textSecondary()},
                          Want{h + "/desktop", "Metadata accessible", Theme::textSecondary()},
                          Want{h + "/Documents", "Inaccessible", Theme::attention()},
                          Want{h + "/Music", "Folder missing", Theme::textSecondary()}}) {
        QWidget* r = row(w.path);
        ASSERT_NE(r, nullptr) << w.path.toStdString();
        EXPECT_EQ(accessLine(r)->text(), w.text) << w.path.toStdString();
        EXPECT_EQ(accessLine(r)->line().color, w.color) << w.path.toStdString();
    }
    EXPECT_EQ(row(h + "/Desktop")->findChild<TextLabel*>()->text(), "~/Desktop");

    // The list closes from the header and opens from elsewhere (the Permissions section).
    tab->coverageDisclosure()->click();
    EXPECT_FALSE(shown(tab->coverageList()));
    state.setShowCoverage(true);
    EXPECT_TRUE(shown(tab->coverageList()));
    EXPECT_TRUE(tab->coverageDisclosure()->isExpanded());
}

TEST_F(CapturesTabTest, CheckAccessShowsTheAnswerOnlyWhenTheWatchReportsIt) {
    rig.settings.setScreenshotFolder("/srv/shots");
    state.setShowCoverage(true);
    make();
    ASSERT_EQ(rowPaths(), QStringList{"/srv/shots"});
    checkButton(row("/srv/shots"))->click();
    EXPECT_EQ(watcher().probed, QStringList{"/srv/shots"});
    // The click has sent a probe and nothing has answered it, so the row must still say unchecked.
    EXPECT_EQ(accessLine(row("/srv/shots"))->text(), "Access unchecked");

    report("/srv/shots", Access::readable);
    EXPECT_EQ(accessLine(row("/srv/shots"))->text(), "Metadata accessible");

    // Another folder: only the new root is listed, and the old one is not probed any more.
    rig.settings.setScreenshotFolder("/srv/other");
    EXPECT_EQ(rowPaths(), QStringList{"/srv/other"});
    // Called directly because the old row and its button are gone. The path is outside the present
    // coverage, so the probe list stays at one entry and the path is not added back.
    tab->checkAccess("/srv/shots");
    EXPECT_EQ(watcher().probed, QStringList{"/srv/shots"});
    EXPECT_FALSE(rig.model->captureCoverage().contains("/srv/shots"));
}

TEST_F(CapturesTabTest, SwitchesWriteTheirSettingAndFollowChangesMadeElsewhere) {
    // Without a root the alert row is hidden, and its switch is clicked below.
    rig.settings.setScreenshotFolder("/srv/shots");
    make();
    EXPECT_EQ(tab->homeToggle()->title(), "Watch my home folder and its subfolders");
    EXPECT_EQ(tab->alertToggle()->title(), "Alert when a capture file is detected");

    QTest::mouseClick(tab->alertToggle(), Qt::LeftButton, {}, tab->alertToggle()->switchRect().center().toPoint());
    EXPECT_FALSE(rig.settings.screenshotAlerts());
    rig.settings.setScreenshotAlerts(true);
    EXPECT_TRUE(tab->alertToggle()->isOn());

    QTest::mouseClick(tab->homeToggle(), Qt::LeftButton, {}, tab->homeToggle()->switchRect().center().toPoint());
    EXPECT_TRUE(rig.settings.watchHomeForCaptures());
    // Home takes precedence over /srv/shots, which is still stored.
    EXPECT_EQ(rig.model->captureRoot(), home());
    rig.settings.setWatchHomeForCaptures(false);
    EXPECT_FALSE(tab->homeToggle()->isOn());
}

TEST_F(CapturesTabTest, PathsShowLiterallyAndLongOnesLoseTheirMiddle) {
    // The 120 letters make the path too wide for the caption, and the tags show whether it is read
    // as markup.
    const QString odd = "/srv/<b>bold</b>/" + QString(120, u'x') + "/end";
    rig.settings.setScreenshotFolder(odd);
    state.setShowCoverage(true);
    make();
    TextLabel* caption = tab->folderCaption();
    const QString drawn = caption->shownText();
    EXPECT_TRUE(drawn.startsWith("/srv/<b>bold</b>/")) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith("x/end")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(u'…'));
    // The tooltip is markup that shows the full path as it is.
    QTextDocument doc;
    // Parsed the way a rich-text tooltip is: unescaped tags would vanish from the plain text,
    // leaving /srv/bold/ at the start instead of the path with its tags.
    doc.setHtml(row(odd)->findChild<TextLabel*>()->toolTip());
    EXPECT_EQ(doc.toPlainText(), odd);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST(CapturesSection, WithoutAFolderItFitsThePanelUnscrolled) {
    test::SettingsRig rig;
    // Home watching is off and no folder is stored, so the alert row and the coverage card are
    // hidden and the section is short. The height limit is set before the view is built.
    rig.viewport.setMaxHeight(760);
    SettingsView& view = rig.makeView(SettingsSection::captures);
    EXPECT_FALSE(view.isScrolling());
}

} // namespace
} // namespace kv

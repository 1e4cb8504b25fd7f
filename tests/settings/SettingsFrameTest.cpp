// The settings panel's frame: sections, size rules, fit or scroll, the tab pill, the footer, the
// permission refresh on showing and the reset confirmation.
#include "SettingsRig.h"

#include "kit/DockButtons.h"
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/GlassToggle.h"
#include "kit/NotchDockBar.h"
#include "settings/PermissionsTab.h"
#include "settings/ResetSheet.h"
#include "settings/SettingsTabBar.h"
#include "support/FakeScreens.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// The title doubles as the stored form, so changing a title also changes which stored values read
// back. Each section goes through both directions: section to text, then the same text to section.
TEST(SettingsSection, TitlesAreTheStoredFormAndReadBackExactly) {
    const char* titles[] = {"Permissions", "Alerts", "Captures", "Away", "General"};
    // The loop runs on the size of kAllSettingsSections, so titles needs one entry per section in
    // that same order. Add to both together.
    for (std::size_t i = 0; i < kAllSettingsSections.size(); ++i) {
        EXPECT_EQ(title(kAllSettingsSections[i]), QString::fromLatin1(titles[i]));
        EXPECT_EQ(settingsSectionFromString(QString::fromLatin1(titles[i])), kAllSettingsSections[i]);
    }
    // Reading back is an exact match. Different case, a trailing space or the enumerator's name
    // ("access" for the section titled "Permissions") gives nullopt, not a near match.
    for (const char* other : {"permissions", "Permissions ", "", "access", "GENERAL"})
        EXPECT_EQ(settingsSectionFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

// The four heights fit one rule: take the top inset and 128 from the maximum height, then keep the
// result between 220 and 460. So 520 gives 392, 520 with an inset of 32 gives 360, 300 would give
// 172 and is raised to 220, and 1000 would give 872 and is cut to 460. The width is the
// viewport's, up to 748.
TEST(SettingsView, BodyHeightAndWidthFollowTheViewport) {
    const struct {
        qreal maxHeight, topInset, expected;
    } heights[] = {{520, 0, 392}, {520, 32, 360}, {300, 0, 220}, {1000, 0, 460}};
    for (const auto& c : heights) EXPECT_EQ(SettingsView::maxBodyHeight(c.maxHeight, c.topInset), c.expected);
    EXPECT_EQ(SettingsView::panelWidth(900), 748);
    EXPECT_EQ(SettingsView::panelWidth(700), 700);

    // The same width rule through a live panel. makeView and settle resize the view to its size
    // hint, so width() tells what the hint became after the viewport changed.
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
    // Finds a dock button by its exact tooltip in the panel the rig holds now, so makeView has to
    // come first. A miss is recorded as a test failure without stopping the test, and gives null.
    QAbstractButton* footerButton(const QString& tip) {
        for (QAbstractButton* b : rig.view->footer()->findChildren<QAbstractButton*>())
            if (b->toolTip() == tip) return b;
        ADD_FAILURE() << "no footer button " << tip.toStdString();
        return nullptr;
    }
    // The ids differ by their number, so n calls give n muted apps. The settle at the end lets the
    // panel lay out the new rows and take its new height before a test measures it.
    void muteMany(int n) {
        for (int i = 0; i < n; ++i) rig.store->mute(QStringLiteral("com.example.App%1").arg(i));
        rig.settle();
    }
    // GoogleTest builds a new fixture for each test, so each one starts with its own store,
    // settings and clock. The rig's constructor and destructor also turn Reduce Motion off, so a
    // test may turn it on without restoring it.
    SettingsRig rig;
};

// Compares the scroll area's height with its content's. A short section gives the area its full
// height and no scroll bar; a long one stops the area at the body limit while the panel grows to
// that point only.
TEST_F(SettingsFrame, ShortSectionsFitAndLongOnesScrollWithinTheBodyHeight) {
    SettingsView& view = rig.makeView(SettingsSection::away);
    EXPECT_FALSE(view.isScrolling());
    EXPECT_EQ(view.sectionArea()->height(), view.sectionBody()->height());
    EXPECT_FALSE(view.sectionArea()->verticalScrollBar()->isVisible());
    const int shortPanel = view.height();

    // No settle is needed after this switch, because muteMany settles once the rows are in.
    view.state().setSection(SettingsSection::alerts, false);
    muteMany(40);
    EXPECT_TRUE(view.isScrolling());
    EXPECT_EQ(view.sectionArea()->height(), 392); // maxHeight 520, no top inset
    EXPECT_GT(view.height(), shortPanel);
    QScrollBar* bar = view.sectionArea()->verticalScrollBar();
    // Scrolls to the end and makes sure the bar really moved. Without that, the zero expected at
    // the end of the test would hold even if the position were never reset.
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    // Going to the short section and back must shrink the panel to its earlier height and then
    // show the long section from its top. The bar pointer is used across both switches, so the
    // scroll area has to stay the same object.
    view.state().setSection(SettingsSection::away, true);
    rig.settle();
    EXPECT_EQ(view.height(), shortPanel);
    view.state().setSection(SettingsSection::alerts, true);
    rig.settle();
    EXPECT_EQ(bar->value(), 0);
}

// The section changes at once on the click, while the pill follows in virtual time. That time
// moves only through advance, so the checks straight after the click see the pill still on its
// way.
TEST_F(SettingsFrame, TheTabPillSpringsToItsTabOrJumpsUnderReduceMotion) {
    SettingsView& view = rig.makeView();
    SettingsTabBar* tabs = view.tabBar();
    QTest::mouseClick(tabs->tab(SettingsSection::away), Qt::LeftButton);
    EXPECT_EQ(view.state().section(), SettingsSection::away);
    EXPECT_TRUE(tabs->isMoving());
    EXPECT_NE(tabs->pillRect(), tabs->pillTarget());
    // Two virtual seconds are enough for the spring to come to rest, and it must then lie exactly
    // on the tab's geometry, not just near it.
    rig.sched.advance(2.0);
    EXPECT_FALSE(tabs->isMoving());
    EXPECT_EQ(tabs->pillRect(), QRectF(tabs->tab(SettingsSection::away)->geometry()));

    // With Reduce Motion on there is no advance before the checks: the pill has to be at its
    // target as soon as the click returns.
    setReduceMotion(true);
    QTest::mouseClick(tabs->tab(SettingsSection::general), Qt::LeftButton);
    EXPECT_EQ(view.state().section(), SettingsSection::general);
    EXPECT_FALSE(tabs->isMoving());
    EXPECT_EQ(tabs->pillRect(), QRectF(tabs->tab(SettingsSection::general)->geometry()));
    for (SettingsSection s : kAllSettingsSections) EXPECT_EQ(tabs->tab(s)->isChecked(), s == SettingsSection::general);
}

// The button sits in the permissions section, which makeView opens by default. The monitor is
// configured before the panel is built, so the button is already there to be clicked.
TEST_F(SettingsFrame, CheckFolderCoverageOpensCapturesWithoutTheSpring) {
    rig.model->configureCaptureMonitor(rig.dir.path(), false, true);
    SettingsView& view = rig.makeView();
    auto* permissions = view.sectionBody()->findChild<PermissionsTab*>();
    ASSERT_TRUE(permissions);
    ASSERT_FALSE(permissions->coverageButton()->isHidden());
    QTest::mouseClick(permissions->coverageButton(), Qt::LeftButton);
    EXPECT_EQ(view.state().section(), SettingsSection::captures);
    EXPECT_TRUE(view.state().showCoverage());
    // Reduce Motion is off and no virtual time has passed, so a pill that had started to spring
    // would still be moving here.
    EXPECT_FALSE(view.tabBar()->isMoving());
}

// Covers the reset twice: first in the live store, then in the state file after the store is gone.
// The event shares its bundle id with a muted app, so clearing that app must not take its history
// along.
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
    // The debounce runs on virtual time, so nothing falls due unless the test moves the clock.
    rig.sched.advance(5.0);
    SettingsView& view = rig.makeView(SettingsSection::general);

    view.state().setConfirmReset(true);
    ASSERT_TRUE(view.resetSheet()->isVisible());
    QTest::mouseClick(view.resetSheet()->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(view.state().confirmReset());
    EXPECT_FALSE(view.resetSheet()->isVisible());
    EXPECT_TRUE(rig.store->trusted().isEmpty());
    // This call both checks and marks: true means key3 was unknown, and key3 is then known again.
    // It accounts for the single entry expected in the file below.
    EXPECT_TRUE(rig.store->markSeen(QStringLiteral("key3"))); // a first use again
    ASSERT_EQ(rig.store->events().size(), 1);
    EXPECT_EQ(rig.store->events().front().id, kept.id);

    // The debounced save writes the emptied sets.
    const QString statePath = rig.store->statePath();
    rig.store->unmute(QStringLiteral("nobody")); // changes nothing
    // The save comes once the writer has rested after the last one.
    ASSERT_TRUE(rig.settleSaves());
    // Moves past the debounce, so that the save of the emptied sets is handed to the writer.
    rig.sched.advance(10.0);
    // Takes the rig down in its destructor's order: the panel refers to the model and the store,
    // and the model to the store. The path was copied beforehand because the store no longer
    // exists when the file is read. The view reference is dead from here on.
    rig.view.reset();
    rig.model.reset();
    rig.store.reset(); // waits for the writer
    QFile f(statePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    // A missing key would also read as an empty array, so the count of seen keys is the stronger
    // check: a file from before the reset would hold 10, and this one holds only key3.
    EXPECT_TRUE(state.value("trusted").toArray().isEmpty());
    EXPECT_EQ(state.value("seen").toArray().size(), 1); // only the mark made after the reset
}

// Both ways out are tried with an app muted, so a reset by mistake would show as a trusted count
// of 0 instead of 1.
TEST_F(SettingsFrame, CancelAndEscapeChangeNothing) {
    rig.mute({"com.a.App"});
    SettingsView& view = rig.makeView(SettingsSection::general);
    view.state().setConfirmReset(true);
    QTest::mouseClick(view.resetSheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view.state().confirmReset());
    EXPECT_EQ(rig.store->trusted().size(), 1);

    view.state().setConfirmReset(true);
    // The key events are sent to the sheet itself, so the test does not depend on which widget has
    // the focus in a panel that is shown off screen.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view.resetSheet(), &enter);
    EXPECT_TRUE(view.state().confirmReset()); // Return is not "Reset"
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.resetSheet(), &escape);
    EXPECT_FALSE(view.state().confirmReset());
    EXPECT_EQ(rig.store->trusted().size(), 1);
}

// The permission is changed behind the model's back, as happens when it is granted outside the
// application. Only the viewport's change to visible makes the model read it again.
TEST_F(SettingsFrame, ShowingRereadsTheInputPermissionAndRestartsARunningMonitor) {
    rig.settings.setTrackKeyboard(true);
    rig.model->start();
    rig.makeView();
    // Keyboard tracking is on and the model has started, so locking sets the input monitor
    // running. The log is cleared afterwards, which leaves only the calls caused by showing the
    // panel.
    rig.doubles.system->lock();
    ASSERT_TRUE(rig.doubles.input->running);
    rig.log.calls.clear();
    QList<bool> published;
    QObject::connect(rig.model.get(), &AppModel::inputAccessGrantedChanged, [&](bool g) { published << g; });

    rig.doubles.input->access = true;
    rig.viewport.setIsVisible(true);
    EXPECT_EQ(published, QList<bool>{true});
    EXPECT_EQ(rig.log.of("input"), QStringList{"input.start"});

    // A second showing finds the same answer, so nothing is published and the monitor is not
    // started again: both lists keep their one entry.
    rig.viewport.setIsVisible(false);
    rig.viewport.setIsVisible(true);
    EXPECT_EQ(published, QList<bool>{true});
    EXPECT_EQ(rig.log.of("input"), QStringList{"input.start"});
}

// The slots are filled after the panel is built and emptied later, so the footer has to look them
// up at each click instead of keeping the ones it found at construction.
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
    // The second round of clicks adds nothing, so the count stays at the three from the first
    // round.
    EXPECT_EQ(called.size(), 3);
    EXPECT_EQ(footerButton("Close Settings")->accessibleName(), "Close Settings");
    (void)view;
}

// The reset sheet is modal to the whole panel, the dock below it included: no click or key reaches
// the dock's buttons or its Away switch while the sheet shows, and Tab never leaves the sheet for
// what lies below it. Answered, the dock works again.
TEST_F(SettingsFrame, TheDockIsInertWhileTheResetSheetShows) {
    SettingsView& view = rig.makeView(SettingsSection::general);
    QStringList called;
    rig.model->openMain = [&] { called << "main"; };
    rig.model->openConnections = [&] { called << "connections"; };
    rig.model->openSettings = [&] { called << "settings"; };
    const char* tips[] = {"Back to Kestravine overview", "Inspect network connections and open files", "Close Settings"};
    auto* toggle = view.footer()->findChild<ZfToggle*>();
    ASSERT_TRUE(toggle);
    const bool away = rig.settings.awayMode();

    view.state().setConfirmReset(true);
    rig.settle();
    // QTest hands mouse and key events straight to the button, so a sheet that merely covers the
    // dock would not stop them. The direct click() goes round input altogether; QAbstractButton
    // ignores it only while the button is disabled.
    for (const char* tip : tips) {
        QAbstractButton* button = footerButton(QString::fromLatin1(tip));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        button->click();
    }
    // Aims at the drawn switch, since a QTest click without a position goes to the middle of the
    // whole widget.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(called.isEmpty()) << called.join(u',').toStdString();
    EXPECT_EQ(rig.settings.awayMode(), away);
    EXPECT_TRUE(view.state().confirmReset());
    EXPECT_TRUE(view.resetSheet()->isVisible());

    // Eight presses take the focus round the sheet's two buttons several times. The view's own
    // focusWidget is asked because it is known even when the window is not active; the sheet takes
    // the first key if nothing has the focus yet.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(view.focusWidget() ? view.focusWidget() : view.resetSheet(), Qt::Key_Tab);
        QWidget* focus = view.focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(focus == view.resetSheet() || view.resetSheet()->isAncestorOf(focus))
            << "Tab " << i + 1 << " reached " << focus->metaObject()->className();
    }

    // The list was still empty before this, so exactly one entry shows both that the dock answers
    // again and that no blocked click was delivered late.
    QTest::mouseClick(view.resetSheet()->cancelButton(), Qt::LeftButton);
    ASSERT_FALSE(view.state().confirmReset());
    QTest::mouseClick(footerButton(QString::fromLatin1(tips[1])), Qt::LeftButton);
    EXPECT_EQ(called, QStringList{"connections"});
}

// Goes both ways: a click on the switch changes the setting, and a change to the setting moves the
// switch. The on state follows at once, while the knob needs virtual time to reach 1.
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

namespace kv::test {
namespace {

// The settings panel in its own glass panel on a low 1366 × 480 display, as the shell hosts it.
struct HostedSettings {
    // The order matters: the controller takes the host, and the view needs the controller's
    // viewport for its environment, so the view comes last. Adding it to the layout makes it a
    // child of the host, and the view member is only a plain pointer to it. The placement centres
    // the panel at the top edge: a width of 748 gives x = 309.
    explicit HostedSettings(SettingsRig& rig, SettingsSection section) {
        screens.screens = {ScreenInfo{QRectF(0, 0, 1366, 480), QRectF(0, 0, 1366, 480), 0}};
        screens.mainScreen = screens.screens.front();
        compositor.running = false;
        auto* host = new QWidget;
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        controller = std::make_unique<GlassPanelController>(
            host, GlassPanelPorts{&rig.clock, &rig.sched, &screens, &compositor});
        const PanelEnvironment env{*rig.model, *rig.store, rig.settings, rig.model->login(), rig.model->updates(),
                                   *controller->viewport()};
        view = new SettingsView(env, section);
        layout->addWidget(view);
        controller->placement = [](QSizeF size) {
            return std::optional<QPointF>(QPointF((1366 - size.width()) / 2, 0));
        };
    }
    // Reduce Motion is turned on first because nothing here advances virtual time, so an opening
    // animation would not finish. The rig's destructor turns it off again.
    void show() {
        setReduceMotion(true);
        controller->show();
        (void)QTest::qWaitForWindowExposed(controller->panel());
        settle();
    }
    // Handling one event may queue another, such as a layout that asks for a paint, so the queue
    // is run several times.
    static void settle() {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }

    // The controller holds pointers to both fakes. They are declared before it, so they are
    // destroyed after it. The rig is referred to as well and has to outlive this struct.
    FakeScreens screens;
    FakeCompositor compositor;
    std::unique_ptr<GlassPanelController> controller;
    SettingsView* view = nullptr;
};

// How many pixels of `area` (in `a`'s logical coordinates) differ between two images of one size.
int differingPixels(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive bounds. The area must lie within both images.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel counts once if red, green or blue is more than 8 apart: a difference of 8
            // passes, 9 counts. Alpha is not compared.
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++n;
        }
    return n;
}

TEST(SettingsInGlass, ScrollingASectionRepaintsTheContentInsteadOfCopyingTheGlass) {
    SettingsRig rig;
    for (int i = 0; i < 40; ++i) rig.store->mute(QStringLiteral("com.example.App%1").arg(i));
    HostedSettings hosted(rig, SettingsSection::alerts);
    hosted.show();
    ASSERT_TRUE(hosted.view->isScrolling());
    QScrollArea* area = hosted.view->sectionArea();
    QScrollBar* bar = area->verticalScrollBar();
    GlassPanel* panel = hosted.controller->panel();

    // Three wheel steps, each painted before the next, as the window system delivers them.
    const QPointF at = QPointF(area->viewport()->rect().center());
    // An angle of -120 is one notch downwards. Settling inside the loop gives each step its own
    // paint; without it the three moves could end in a single repaint, and a wrongly copied strip
    // might not show.
    for (int step = 0; step < 3; ++step) {
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
        HostedSettings::settle();
    }
    ASSERT_GT(bar->value(), 0);

    // What the window shows now against a fresh render of the same scroll position.
    const QImage shown = panel->screen()->grabWindow(panel->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    // grab() paints the widgets anew, whereas grabWindow reads what is already on the screen, so
    // leftovers of an earlier scroll position appear only in the first image.
    const QImage fresh = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    // Maps the scroll area into the panel's coordinates, which both images use, and leaves out 16
    // pixels at the left and right.
    const QRect content = QRect(area->mapTo(panel, QPoint(0, 0)), area->size()).adjusted(16, 0, -16, 0);
    // A handful of antialiased pixels may differ; copied glass edges differ by tens of thousands.
    EXPECT_LT(differingPixels(shown, fresh, content), 50);
}

TEST(SettingsInGlass, TheResetSheetDimsOnlyTheGlass) {
    SettingsRig rig;
    HostedSettings hosted(rig, SettingsSection::general);
    hosted.show();
    hosted.view->state().setConfirmReset(true);
    HostedSettings::settle();
    SettingsView& view = *hosted.view;
    // The image starts fully transparent and only the sheet is rendered into it, without a window
    // background. Alpha above 0 therefore means that the sheet painted that pixel.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.resetSheet()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int glassBottom = view.height() - int(SettingsView::kFooterHeight);
    EXPECT_GT(qAlpha(image.pixel(60, 60)), 0);                          // on the glass
    EXPECT_EQ(qAlpha(image.pixel(3, glassBottom / 2)), 0);              // beside the glass, under a flare
    EXPECT_EQ(qAlpha(image.pixel(14, glassBottom - 2)), 0);             // past the rounded bottom corner
    EXPECT_EQ(qAlpha(image.pixel(20, view.height() - 30)), 0);          // the band around the dock
    EXPECT_EQ(qAlpha(image.pixel(view.width() / 2, view.height() - 30)), 0); // the dock itself
    // It still takes every click on the panel.
    EXPECT_EQ(view.resetSheet()->geometry(), view.rect());
}

TEST_F(SettingsFrame, ASettingsFileThatCouldNotBeReadIsToldOnEverySectionAsPlainText) {
    // Without such a file the panel tells nothing.
    rig.makeView();
    // Either form of silence will do here: no notice label at all, or one that is hidden.
    for (SettingsSection s : kAllSettingsSections) {
        rig.view->state().setSection(s, false);
        rig.settle();
        const auto* notice = rig.view->sectionBody()->findChild<QLabel*>(QStringLiteral("settingsFileNotice"));
        EXPECT_TRUE(!notice || !notice->isVisible()) << title(s).toStdString();
    }
    // The tags in the name are there on purpose: read as rich text they would vanish from the
    // label, so the expected text keeps them. The notice also shortens the home folder to ~.
    const QString copy = QDir::homePath() + QStringLiteral("/.config/Kestravine/defaults-recovery-<b>1</b>.json");
    UnreadableDefaultsStore broken({QDir::homePath() + QStringLiteral("/.config/Kestravine/defaults.json"), copy});
    AppSettings settings(broken);
    SettingsView& view = rig.makeView(SettingsSection::access, &settings);
    for (SettingsSection s : kAllSettingsSections) {
        view.state().setSection(s, false);
        rig.settle();
        const auto* notice = view.sectionBody()->findChild<QLabel*>(QStringLiteral("settingsFileNotice"));
        ASSERT_NE(notice, nullptr) << title(s).toStdString();
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->textFormat(), Qt::PlainText);
        EXPECT_EQ(notice->text(), QStringLiteral("The settings file could not be read, so every setting is back to its "
                                                 "default. The file was moved to ~/.config/Kestravine/defaults-recovery-<b>1</b>.json. "
                                                 "Nothing is removed from the history until a history length is chosen."));
    }
}

// Once a length is chosen the history is pruned again, and every section's notice stops saying it is
// not: those shown before and those shown for the first time after.
TEST_F(SettingsFrame, TheFileNoticeOfEverySectionDropsTheHoldOnceALengthIsChosen) {
    // The first path is the file that could not be read, the second is where it was moved. Such a
    // store makes the settings hold back pruning until a history length is set.
    UnreadableDefaultsStore broken({QDir::homePath() + QStringLiteral("/.config/Kestravine/defaults.json"),
                                    QDir::homePath() + QStringLiteral("/.config/Kestravine/defaults-recovery-A.json")});
    AppSettings settings(broken);
    ASSERT_TRUE(settings.pruneHeld());
    const QString file = QStringLiteral("The settings file could not be read, so every setting is back to its default. "
                                        "The file was moved to ~/.config/Kestravine/defaults-recovery-A.json.");
    SettingsView& view = rig.makeView(SettingsSection::access, &settings);
    // Looks the label up afresh on each call, because the section body may hold a different one
    // after a switch.
    const auto notice = [&view] { return view.sectionBody()->findChild<QLabel*>(QStringLiteral("settingsFileNotice")); };
    const std::vector<SettingsSection> seenBefore{SettingsSection::access, SettingsSection::general};
    for (SettingsSection s : seenBefore) {
        view.state().setSection(s, false);
        rig.settle();
        ASSERT_NE(notice(), nullptr);
        EXPECT_EQ(notice()->text(), file + QStringLiteral(" Nothing is removed from the history until a history length is chosen."));
    }
    // Choosing a length ends the hold. The loop after it visits the two sections already shown as
    // well as the three not yet opened, so both an existing notice and a newly built one must
    // carry the shorter text.
    settings.setHistoryDays(90);
    for (SettingsSection s : kAllSettingsSections) {
        view.state().setSection(s, false);
        rig.settle();
        ASSERT_NE(notice(), nullptr) << title(s).toStdString();
        EXPECT_TRUE(notice()->isVisible()) << title(s).toStdString();
        EXPECT_EQ(notice()->text(), file) << title(s).toStdString();
    }
}

// Each section goes through hidden, shown and hidden again while it is open, so the notice has to
// follow the store's change callback and not just the state found when the section was built.
// Clearing the failure at the end of a round lets the next section start from a hidden notice.
TEST_F(SettingsFrame, ChangesThatCannotBeSavedAreToldOnEverySectionWhileThatLasts) {
    UnsavableDefaultsStore defaults;
    AppSettings settings(defaults);
    SettingsView& view = rig.makeView(SettingsSection::access, &settings);
    const auto notice = [&view] {
        return view.sectionBody()->findChild<QLabel*>(QStringLiteral("settingsSaveNotice"));
    };
    const QString text = QStringLiteral("Changes to the settings cannot be saved to /srv/<i>dotfiles</i>/defaults.json, "
                                        "so they last only until Kestravine quits.");
    for (SettingsSection s : kAllSettingsSections) {
        view.state().setSection(s, false);
        rig.settle();
        // This label has to exist even while there is nothing to tell; it is hidden, not absent.
        ASSERT_NE(notice(), nullptr) << title(s).toStdString();
        EXPECT_FALSE(notice()->isVisible());
        defaults.tell(QStringLiteral("/srv/<i>dotfiles</i>/defaults.json"));
        rig.settle();
        EXPECT_TRUE(notice()->isVisible());
        EXPECT_EQ(notice()->textFormat(), Qt::PlainText);
        EXPECT_EQ(notice()->text(), text);
        defaults.tell(QString()); // a later save worked
        rig.settle();
        EXPECT_FALSE(notice()->isVisible());
    }
}

} // namespace
} // namespace kv::test

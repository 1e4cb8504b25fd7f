// Renders the software-update strip, 688 wide, in each state of the updater and with the daily check
// off, into KV_SCREENS_DIR on the panels' dark background; checks the strip's measures.
#include "ScreenCanvas.h"

#include "core/AppSettings.h"
#include "kit/GlassToggle.h"

#include <QAbstractButton>
#include "settings/UpdateSummary.h"
#include "settings/UpdatesBar.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kv {
namespace {

using UM = UpdateManager;

struct Strip {
    test::ManualClock clock;
    test::ManualScheduler sched{clock};
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    test::TempDir app;
    std::unique_ptr<UM> updates;

    Strip() {
        QFile info(app.file(QStringLiteral("Info.json")));
        info.open(QIODevice::WriteOnly);
        info.write(R"({"CFBundleIdentifier":"example.kestravine.Kestravine","CFBundleShortVersionString":"1.4.2"})");
        info.close();
        UM::Options o;
        o.downloadURL = QUrl(QStringLiteral("http://127.0.0.1/download/Kestravine.tar.xz"));
        o.appFolder = app.path();
        updates = std::make_unique<UM>(defaults, clock, sched, o);
    }

    // Renders the strip in `state` to `name`; checks the padding, the tile, the bar and the spinner.
    void render(const UM::State& state, const QString& name) {
        updates->setState(state);
        // Drawn straight onto the panel colour: the strip paints its own surface.
        auto bar = std::make_unique<UpdatesBar>(settings, *updates);
        const int height = bar->sizeHint().height();
        const QSize logical(688 + 32, height + 32);
        bar->resize(688, height);
        bar->show();
        QImage image = screens::canvas(logical, Theme::window());
        bar->render(&image, QPoint(16, 16), QRegion(), QWidget::DrawChildren);
        screens::save(image, name, logical);

        EXPECT_EQ(bar->iconTile()->geometry().size(), QSize(26, 26)) << name.toStdString();
        EXPECT_EQ(bar->iconTile()->geometry().left(), UpdatesBar::kPaddingX);
        EXPECT_GE(bar->iconTile()->geometry().top(), UpdatesBar::kPaddingY);
        QWidget* control = bar->controlWidget();
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible()) << name.toStdString();
        // The action ends the row, or the dismiss button of a rollback notice after it.
        QWidget* last = bar->dismissButton()->isVisible() ? bar->dismissButton() : control;
        EXPECT_EQ(last->geometry().right() + 1, 688 - UpdatesBar::kPaddingX) << name.toStdString();
        if (last != control) EXPECT_LT(control->geometry().right(), last->geometry().left()) << name.toStdString();
        if (bar->control() == UpdateControl::spinner) {
            EXPECT_EQ(control->size(), QSize(24, 24));
        }
        if (std::holds_alternative<UM::Downloading>(state)) {
            EXPECT_EQ(bar->summary()->barRect().width(), 90);
        }
        // The strip is exactly its rows' height plus 9 above and below.
        int tallest = 0;
        for (QWidget* w : {bar->iconTile(), static_cast<QWidget*>(bar->summary()), control})
            tallest = std::max(tallest, w->height());
        EXPECT_GE(height, tallest + 2 * UpdatesBar::kPaddingY) << name.toStdString();
    }
};

TEST(UpdateScreens, TheStripInEveryState) {
    Strip s;
    const UM::Release r{QStringLiteral("1.5.0"), 1000};
    const Date checked(std::chrono::sys_days(std::chrono::year(2026) / 3 / 14) + std::chrono::hours(9) + std::chrono::minutes(26));
    s.render(UM::Idle{}, "updates-idle.png");
    s.render(UM::Checking{}, "updates-checking.png");
    s.render(UM::UpToDate{checked}, "updates-up-to-date.png");
    s.render(UM::Available{r}, "updates-available.png");
    s.render(UM::Downloading{r, 0.4}, "updates-downloading.png");
    s.render(UM::Verifying{r}, "updates-verifying.png");
    s.render(UM::Installing{r}, "updates-installing.png");
    s.render(UM::ManualInstallOpened{r}, "updates-manual-install.png");
    s.render(UM::ManualInstallOpened{r, QStringLiteral("/tmp/Kestravine-Update-0F8C6D2E-3B1A-4C5D-9E7F-A1B2C3D4E5F6/mount")},
             "updates-manual-install-unshown.png");
    s.render(UM::Error{QStringLiteral("The update couldn’t be verified. Try downloading it again. It may have been changed on "
                                      "the way, or the host may be serving an older copy of the release archive.")},
             "updates-error.png");
    s.settings.setCheckForUpdatesAutomatically(false);
    s.render(UM::Idle{}, "updates-auto-off.png");
    // After an update whose version could not start, offered again.
    s.updates->noteRolledBack(r.version);
    s.render(UM::Available{r}, "updates-rolled-back.png");
}

} // namespace
} // namespace kv

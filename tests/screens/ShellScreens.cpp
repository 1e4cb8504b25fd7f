// Renders the shell offscreen into KV_SCREENS_DIR: the status icon in each state on a light and a
// dark menu bar (template images tinted black or white), and the tray's square icon on trays of
// either colour, inked from what each tray tells (TrayInk). The Activity Inspector's tabs are
// rendered with their real content by InspectorScreens.
#include "kit/Theme.h"
#include "shell/SquareStatusIcon.h"
#include "shell/StatusIcon.h"
#include "shell/TrayInk.h"
#include "shell/TrayStatusItem.h"

#include <QDir>
#include <QIcon>
#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

QString screensDir() {
    QDir().mkpath(KV_SCREENS_DIR);
    return QString::fromLatin1(KV_SCREENS_DIR);
}

TEST(ShellScreens, StatusIconStates) {
    struct State {
        const char* name;
        std::vector<Sensor> active;
        bool showMark;
        bool limited;
    } states[] = {
        {"idle", {}, true, false},
        {"waiting", {}, true, true},
        {"camera, icon hidden when idle", {Sensor::camera}, false, false},
        {"mic and camera", {Sensor::mic, Sensor::camera}, true, false},
        {"all four", {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, true, false},
        {"mic, screen, limited", {Sensor::mic, Sensor::screen}, true, true},
    };
    constexpr int kScale = 4, kRow = 30, kLeft = 8;
    const int rows = int(std::size(states));
    for (bool dark : {false, true}) {
        // Each icon at 4x on a menu bar strip, to see the pixels.
        QImage sheet(QSize(240, rows * kRow) * kScale, QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(kScale);
        sheet.fill(dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setFont(Theme::micro());
        for (int i = 0; i < rows; ++i) {
            const State& s = states[i];
            const StatusImage icon = StatusIcon::image(s.active, s.showMark, dark, s.limited);
            const QImage shown =
                icon.isTemplate ? TrayInk::tinted(icon.image, dark ? QColor(Qt::white) : QColor(Qt::black)) : icon.image;
            ASSERT_FALSE(shown.isNull()) << s.name;
            EXPECT_EQ(shown.height(), 36);
            p.drawImage(QPointF(kLeft, i * kRow + 6), shown);
            p.setPen(dark ? Qt::white : Qt::black);
            p.drawText(QRectF(70, i * kRow, 170, kRow), Qt::AlignVCenter, QString::fromLatin1(s.name));
        }
        p.end();
        const QString file = screensDir() + (dark ? "/status-icon-dark.png" : "/status-icon-light.png");
        EXPECT_TRUE(sheet.save(file)) << file.toStdString();
    }
}

// The tray's square icon in each state at every size it is drawn for, on a light and a dark tray: one
// that publishes its foreground, one whose background is read, and one that tells nothing (the
// desktop's scheme, light or dark, decides, and the icon carries an edge). One image per tray, state
// and size at its own size, and a sheet per tray showing them all at 1:1 and at 4x.
TEST(ShellScreens, TrayIconStatesAtEverySize) {
    struct State {
        const char* file;
        const char* name;
        std::vector<Sensor> active;
        bool showMark;
        bool limited;
    } states[] = {
        {"idle", "idle", {}, true, false},
        {"waiting", "waiting", {}, true, true},
        {"camera", "camera", {Sensor::camera}, true, false},
        {"mic-camera", "mic and camera", {Sensor::mic, Sensor::camera}, true, false},
        {"all-four", "all four", {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, true, false},
        {"all-four-limited", "all four, limited", {Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen}, true, true},
        {"mic-screen-limited", "mic, screen, limited", {Sensor::mic, Sensor::screen}, true, true},
        {"camera-no-mark", "camera, icon hidden when idle", {Sensor::camera}, false, false},
    };
    constexpr int kZoom = 4, kGap = 8, kLabel = 150;
    int sizesWidth = 0;
    for (int side : SquareStatusIcon::kSizes) sizesWidth += side + kGap;
    const int rowHeight = 48 * kZoom + 2 * kGap;
    const int rows = int(std::size(states));
    const QColor lightTray(0xEC, 0xEC, 0xEC), darkTray(0x20, 0x20, 0x20);
    struct Tray {
        const char* name;
        TrayColors colors;
        Appearance desktop;
        QColor background;
    } trays[] = {
        {"light-published", {QColor(0x30, 0x30, 0x30), std::nullopt}, Appearance::dark, lightTray},
        {"dark-published", {QColor(0xE8, 0xE8, 0xE8), std::nullopt}, Appearance::light, darkTray},
        {"light-read", {std::nullopt, lightTray}, Appearance::dark, lightTray},
        {"dark-read", {std::nullopt, darkTray}, Appearance::light, darkTray},
        {"light-unknown-light-scheme", {}, Appearance::light, lightTray},
        {"dark-unknown-light-scheme", {}, Appearance::light, darkTray},
        {"light-unknown-dark-scheme", {}, Appearance::dark, lightTray},
        {"dark-unknown-dark-scheme", {}, Appearance::dark, darkTray},
    };
    for (const Tray& tray : trays) {
        const QString trayName = QString::fromLatin1(tray.name);
        const TrayInk ink = TrayInk::forTray(tray.colors, tray.desktop);
        const bool dark = ink.dark;
        const bool darkStrip = TrayInk::isDarkColor(tray.background);
        QImage sheet(kLabel + sizesWidth + sizesWidth * kZoom, rows * rowHeight, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(tray.background);
        QPainter p(&sheet);
        p.setFont(Theme::micro());
        for (int row = 0; row < rows; ++row) {
            const State& s = states[row];
            const StatusImage image = StatusIcon::image(s.active, s.showMark, dark, s.limited);
            const QIcon icon = TrayStatusItem::icon(image, ink);
            p.setPen(darkStrip ? Qt::white : Qt::black);
            p.drawText(QRect(kGap, row * rowHeight, kLabel, rowHeight), Qt::AlignVCenter, QString::fromLatin1(s.name));
            int x = kLabel, zoomX = kLabel + sizesWidth;
            for (int side : SquareStatusIcon::kSizes) {
                const QImage shown = icon.pixmap(QSize(side, side)).toImage();
                ASSERT_EQ(shown.size(), QSize(side, side)) << s.name;
                EXPECT_TRUE(shown.save(screensDir() + QStringLiteral("/tray-%1-%2-%3.png")
                                                          .arg(QString::fromLatin1(s.file))
                                                          .arg(side)
                                                          .arg(trayName)));
                const int y = row * rowHeight + (rowHeight - side) / 2;
                p.drawImage(QPoint(x, y), shown);
                p.drawImage(QRect(zoomX, row * rowHeight + kGap, side * kZoom, side * kZoom), shown);
                x += side + kGap;
                zoomX += side * kZoom + kGap;
            }
        }
        p.end();
        EXPECT_TRUE(sheet.save(screensDir() + QStringLiteral("/tray-icon-%1.png").arg(trayName)));
    }
}

} // namespace
} // namespace kv

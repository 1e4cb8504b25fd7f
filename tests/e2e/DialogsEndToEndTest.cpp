// The History window's dialogs and the settings panel's reset sheet on a real X desktop of the
// test's own (support/XDesktop.h), driven by real input: see helpers/dialogs_child. The dialogs
// must show on screen, not only be painted: the test grabs the screen under them and finds their
// text in its colour.
#include "e2e/HelperDesktop.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace kv::test;

namespace {

// Pixels in `area` of `shot` within a few steps of `colour` in every channel.
int pixelsOf(const QImage& shot, QRect area, const QColor& colour) {
    int n = 0;
    area &= shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 12 && std::abs(c.green() - colour.green()) <= 12 &&
                std::abs(c.blue() - colour.blue()) <= 12)
                ++n;
        }
    return n;
}

// Grabs the screen as another client sees it.
QImage grabScreen(XDesktop& desktop, const QString& file) {
    QProcess grab;
    grab.setProcessEnvironment(desktop.env());
    grab.start(QStringLiteral(KV_BUILD_DIR "/helpers/x_client"), {QStringLiteral("grab"), file});
    if (!grab.waitForFinished(60000) || grab.exitCode() != 0) return {};
    return QImage(file);
}

using DialogsEndToEnd = HelperDesktop;

TEST_F(DialogsEndToEnd, AlertsAndTheSavePanelShowOnScreenNoKeyClearsAndTheDockRestsBehindTheSheet) {
    std::map<QString, QString> shown;
    const auto look = [&](const QStringList& words) {
        // look NAME WINDOW X Y W H TEXT BACKGROUND: the text's colour under the area of the window, on
        // the dialog's own background, within a generous time for the window to be placed, mapped and
        // drawn. Where the window is goes by the server, at each look.
        const QString name = words.value(1);
        const qint64 window = words.value(2).toLongLong();
        const QRect inWindow(words.value(3).toInt(), words.value(4).toInt(), words.value(5).toInt(), words.value(6).toInt());
        const QColor text(words.value(7)), background(words.value(8));
        const QString file = QStringLiteral(KV_SCREENS_DIR "/e2e-") + name + QStringLiteral(".png");
        QRect area = inWindow;
        int textPixels = 0, backgroundPixels = 0;
        const bool seen = QTest::qWaitFor([&] {
            const std::optional<QPoint> origin = desktop.originOf(window);
            if (!origin) return false;
            area = inWindow.translated(*origin);
            const QImage shot = grabScreen(desktop, file);
            if (shot.isNull()) return false;
            textPixels = pixelsOf(shot, area, text);
            backgroundPixels = pixelsOf(shot, area, background);
            return textPixels >= 20 && backgroundPixels >= area.width() * area.height() / 4;
        }, 60000);
        if (!seen)
            desktop.note(QStringLiteral("%1 not seen at %2,%3 %4x%5: %6 text pixels, %7 background pixels")
                             .arg(name).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                             .arg(textPixels).arg(backgroundPixels));
        shown[name + QStringLiteral(".text")] = QString::number(textPixels);
        shown[name + QStringLiteral(".background")] = QString::number(backgroundPixels);
        shown[name + QStringLiteral(".area")] = QString::number(area.width() * area.height());
    };
    std::map<QString, QString> r = desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/dialogs_child"), {},
                                                     [&](const QStringList& words) {
        // click X Y [BUTTON]
        if (words[0] == QStringLiteral("click"))
            desktop.click(words.value(1).toInt(), words.value(2).toInt(), words.value(3, QStringLiteral("1")).toInt());
        else if (words[0] == QStringLiteral("look")) look(words);
    });
    r.insert(shown.begin(), shown.end());
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    // On screen: the alert's title, the row menu's item and the Save panel's label, each in its colour
    // on its background.
    for (const char* name : {"clear-alert", "row-menu", "save-panel"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_GE(r[n + ".text"].toInt(), 20) << name << ": its text is not on screen";
        EXPECT_GE(r[n + ".background"].toInt(), r[n + ".area"].toInt() / 4) << name << ": its background is not on screen";
    }
    // One key never clears: focus starts on Cancel, and each key closes the alert as Cancel.
    for (const char* key : {"space", "Return", "KP_Enter"}) {
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(r["key." + k + ".focus"], QStringLiteral("Cancel")) << key;
        EXPECT_EQ(r["key." + k + ".closed"], QStringLiteral("1")) << key;
        EXPECT_EQ(r["key." + k + ".events"], r["events.before"]) << key << " cleared the history";
    }
    EXPECT_EQ(r["save.folder"], QStringLiteral("1")) << "the Save panel did not open in the home folder";
    // The dock is inert behind the reset sheet.
    EXPECT_EQ(r["sheet.inspector"], QStringLiteral("0")) << "Inspect acted behind the sheet";
    EXPECT_EQ(r["sheet.panel"], QStringLiteral("1"));
    EXPECT_EQ(r["sheet.up"], QStringLiteral("1"));
}

} // namespace

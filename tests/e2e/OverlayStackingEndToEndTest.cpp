// The floating pill and the alert cards stay above every window the window manager raises, on a real
// X desktop (see helpers/overlay_stacking_child): other windows over each of them raised by the window
// manager (activated, raised, clicked into) with the main panel open and without it, a full-screen
// window, and that window again once a glass panel has opened and closed over it. Each look waits, up
// to a deadline, for the server's stacking order to come right.
#include "e2e/HelperDesktop.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kv::test;

namespace {

class OverlayStackingEndToEnd : public HelperDesktop {
protected:
    // A window of another client at (x, y, w, h), once it shows.
    std::optional<XWindow> show(QProcess& client, const QStringList& args) {
        desktop.launch(client, QStringLiteral(KV_BUILD_DIR "/helpers/x_client"), args);
        std::optional<XWindow> shown;
        (void)QTest::qWaitFor([&] {
            const std::vector<XWindow> windows = desktop.windowsOf(client.processId());
            if (!windows.empty()) shown = windows.front();
            return shown.has_value();
        }, 60000);
        return shown;
    }
    // Whether the overlay comes to lie above `other`, in the root's stacking order.
    bool above(qint64 overlay, qint64 other) {
        return QTest::qWaitFor([&] { return desktop.stackedAbove(overlay, other); }, 30000);
    }
    void expectOnTop(const QStringList& words, qint64 other, const std::string& after) {
        EXPECT_TRUE(above(words.value(1).toLongLong(), other)) << "the pill is below the window " << after;
        EXPECT_TRUE(above(words.value(2).toLongLong(), other)) << "the cards are below the window " << after;
        EXPECT_TRUE(above(words.value(2).toLongLong(), words.value(1).toLongLong())) << "the cards are below the pill " << after;
    }
    // A point inside `w` clear of the pill and the cards (its bottom left corner).
    static QPoint clearPart(const XWindow& w) { return QPoint(w.x + 20, w.y + w.height - 20); }
};

TEST_F(OverlayStackingEndToEnd, ThePillAndTheCardsStayAboveEveryWindowTheWindowManagerRaises) {
    // Two windows of another client where the pill (top centre) and the cards (top right) show.
    const int width = desktop.screenSize().width();
    QProcess pillClient, cardsClient, fullClient;
    const std::optional<XWindow> overPill = show(pillClient, {QStringLiteral("window"), QString::number(width / 2 - 300),
                                                             QStringLiteral("0"), QStringLiteral("600"), QStringLiteral("300")});
    const std::optional<XWindow> overCards = show(cardsClient, {QStringLiteral("window"), QString::number(width - 420),
                                                               QStringLiteral("0"), QStringLiteral("420"), QStringLiteral("400")});
    ASSERT_TRUE(overPill && overCards) << "the other client's windows did not show";
    const XWindow windows[] = {*overPill, *overCards};

    std::map<QString, int> asked;
    const auto act = [&](const QStringList& words) {
        ++asked[words[0]];
        if (words[0] == QStringLiteral("under-panel")) {
            // Raised without the focus (which would close the panel), each above the other in turn.
            const qint64 panel = words.value(3).toLongLong();
            for (int i = 0; i < 2; ++i) {
                const XWindow& w = windows[i];
                const XWindow& other = windows[1 - i];
                desktop.xdotool({QStringLiteral("windowraise"), QString::number(w.window)});
                EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.stackedAbove(w.window, other.window); }, 30000))
                    << "the window manager did not raise " << w.window;
                expectOnTop(words, w.window, "raised under the open panel");
                EXPECT_TRUE(above(panel, words.value(2).toLongLong())) << "the cards went above the open panel";
            }
        } else if (words[0] == QStringLiteral("raise")) {
            for (int i = 0; i < 2; ++i) {
                const XWindow& w = windows[i];
                const XWindow& other = windows[1 - i];
                EXPECT_TRUE(desktop.activate(w.window)) << "not activated: " << w.window;
                expectOnTop(words, w.window, "activated");
                EXPECT_TRUE(desktop.activate(other.window)) << "not activated: " << other.window;
                desktop.xdotool({QStringLiteral("windowraise"), QString::number(w.window)});
                EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.stackedAbove(w.window, other.window); }, 30000));
                expectOnTop(words, w.window, "raised");
                const QPoint at = clearPart(other);
                desktop.click(at.x(), at.y());
                EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.stackedAbove(other.window, w.window); }, 30000))
                    << "the click did not raise " << other.window;
                expectOnTop(words, other.window, "clicked into");
            }
        } else if (words[0] == QStringLiteral("fullscreen")) {
            const std::optional<XWindow> full = show(fullClient, {QStringLiteral("fullscreen")});
            ASSERT_TRUE(full) << "no full-screen window";
            EXPECT_TRUE(desktop.activate(full->window));
            const auto fills = [&] {
                const std::vector<XWindow> now = desktop.windowsOf(fullClient.processId());
                return !now.empty() && now.front().width == width && now.front().x == 0 && now.front().y == 0;
            };
            EXPECT_TRUE(QTest::qWaitFor(fills, 30000)) << "the window did not go full-screen";
            expectOnTop(words, full->window, "full-screen");
        } else if (words[0] == QStringLiteral("panel-closed")) {
            const std::vector<XWindow> full = desktop.windowsOf(fullClient.processId());
            ASSERT_FALSE(full.empty());
            EXPECT_TRUE(desktop.activate(full.front().window));
            expectOnTop(words, full.front().window, "full-screen, after a glass panel closed");
        }
    };
    std::map<QString, QString> r =
        desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/overlay_stacking_child"), {QStringLiteral(KV_LOG_STANDIN)}, act);
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";
    for (const char* step : {"under-panel", "raise", "fullscreen", "panel-closed"})
        EXPECT_EQ(asked[QString::fromLatin1(step)], 1) << step;
    if (HasFailure()) desktop.printLog();
}

} // namespace

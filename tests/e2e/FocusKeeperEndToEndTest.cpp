// The keyboard focus stays where the user is on a real X desktop, pressed by the real keyboard: see
// helpers/focus_keeper_child. A control that hides or is disabled hands the focus to its neighbour or
// whatever takes its place, never to a far part of the window; a sheet or dialog gives it back to
// the control that opened it; a click brings up no ring.
#include "e2e/HelperDesktop.h"

#include <gtest/gtest.h>

#include <map>

using namespace kv::test;

namespace {

using FocusKeeperEndToEnd = HelperDesktop;

TEST_F(FocusKeeperEndToEnd, TheFocusStaysNearWhenItsControlGoesAndComesBackToTheOpener) {
    std::map<QString, QString> r = desktop.runHelper(
        QStringLiteral(KV_BUILD_DIR "/helpers/focus_keeper_child"), {QStringLiteral(KV_LOG_STANDIN)}, [&](const QStringList& words) {
            if (words.value(0) == QStringLiteral("click")) desktop.click(words.value(1).toInt(), words.value(2).toInt());
        });
    const auto at = [&](const char* key) { return r[QString::fromLatin1(key)].toStdString(); };
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << at("error");
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    // The notice's dismiss button goes: the strip's action before it, ringed.
    EXPECT_EQ(at("dismiss.focus"), "bar:Check Now");
    EXPECT_EQ(at("dismiss.ring"), "1");
    // "Check Now" gives way to the spinner: the focus stays in the strip, never in the dock, and comes
    // back to the button once the check is over.
    for (const QString& stop : QString::fromStdString(at("check.path")).split(u',', Qt::SkipEmptyParts))
        EXPECT_TRUE(stop.startsWith(QStringLiteral("bar:"))) << "the focus went to " << stop.toStdString();
    EXPECT_EQ(at("check.focus"), "bar:Check Now");
    EXPECT_EQ(at("check.ring"), "1");
    // The reset sheet gives it back to its button, however it closes.
    for (const char* way : {"sheet.escape", "sheet.cancel"}) {
        EXPECT_EQ(at((std::string(way) + ".focus").c_str()), "content:Reset Alerts…") << way;
        EXPECT_EQ(at((std::string(way) + ".ring").c_str()), "1") << way;
    }
    // A click: no ring anywhere.
    EXPECT_EQ(at("quit.rings"), "") << "focus on " << at("quit.focus");
    // The inspector's Refresh: the button again once the read is over (on the way Qt may name the
    // tab bar for an instant before the focus is handed on; see refresh.path).
    EXPECT_EQ(at("refresh.focus"), "Refresh") << at("refresh.path");
    EXPECT_EQ(at("refresh.ring"), "1");
    EXPECT_EQ(at("chooser.focus"), "Choose File or Folder…");
    if (HasFailure()) desktop.printLog();
}

} // namespace

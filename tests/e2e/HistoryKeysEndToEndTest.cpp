// The History list with the real keyboard on a real X desktop (Xvfb, openbox): see
// helpers/history_keys_child. Tab reaches the list with the focus ring on its current row, PageDown
// scrolls it, and the Menu key and Shift+F10 open the current row's own menu on screen, which Escape
// closes.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

TEST(HistoryKeysEndToEnd, TabReachesTheListPageDownScrollsAndTheMenuKeysOpenTheRowsMenu) {
    if (!test::XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
    test::TempDir home;
    test::XDesktop desktop;
    ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
    desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
    QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));

    std::map<QString, QString> r = desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/history_keys_child"),
                                                     {QStringLiteral(KV_SCREENS_DIR)}, [&](const QStringList& words) {
                                                         if (words.value(0) == QStringLiteral("key")) desktop.key(words.value(1));
                                                     });
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << r[QStringLiteral("error")].toStdString();
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    EXPECT_GT(r["search.ring"].toInt(), 40) << "the focused search field shows no ring";
    // After the search field the seven chips, then the list.
    EXPECT_EQ(r["tabs"], QStringLiteral("8"));
    EXPECT_GT(r["list.ring"].toInt(), 40) << "the current row shows no ring on screen";
    EXPECT_GT(r["scroll.after"].toInt(), r["scroll.before"].toInt()) << "PageDown did not scroll";
    EXPECT_GT(r["row.after"].toInt(), r["row.before"].toInt()) << "PageDown did not move the current row";
    for (const char* k : {"Menu", "F10"}) {
        EXPECT_FALSE(r[QString::fromLatin1(k) + ".expected"].isEmpty()) << k;
        EXPECT_EQ(r[QString::fromLatin1(k) + ".items"], r[QString::fromLatin1(k) + ".expected"]) << k;
        EXPECT_EQ(r[QString::fromLatin1(k) + ".viewable"], QStringLiteral("1")) << k;
        EXPECT_EQ(r[QString::fromLatin1(k) + ".onScreen"], QStringLiteral("1")) << k << ": the menu is not on screen";
        EXPECT_EQ(r[QString::fromLatin1(k) + ".closed"], QStringLiteral("1")) << k << ": Escape did not close the menu";
        EXPECT_EQ(r[QString::fromLatin1(k) + ".focus"], QStringLiteral("1")) << k << ": the list lost the focus";
    }
}

} // namespace
} // namespace kv

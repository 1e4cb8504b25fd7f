// The History window keeps the keyboard when an alert over it closes while alert cards and the pill
// come and go, on a real X desktop with and without a compositor: see helpers/alert_focus_child. The
// overlays never list WM_TAKE_FOCUS, so the window manager never hands them the focus the alert leaves.
#include "e2e/HelperDesktop.h"

#include <gtest/gtest.h>

#include <map>

using namespace kv::test;

namespace {

struct AlertFocusEndToEnd : HelperDesktop, ::testing::WithParamInterface<bool> {};

TEST_P(AlertFocusEndToEnd, TheHistoryWindowHasTheKeyboardBackAfterEveryAlert) {
    if (GetParam()) ASSERT_TRUE(desktop.startCompositor()) << "the compositor did not come up";
    std::map<QString, QString> r = desktop.runHelper(QStringLiteral(KV_BUILD_DIR "/helpers/alert_focus_child"), {QStringLiteral(KV_LOG_STANDIN)});
    const auto at = [&](const char* key) { return r[QString::fromLatin1(key)].toStdString(); };
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << at("error");
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";
    EXPECT_EQ(at("take.focus"), "0") << "an overlay window lists WM_TAKE_FOCUS";
    // Each round had a card or the pill on screen while the alert was up.
    EXPECT_EQ(at("overlays"), at("rounds"));
    EXPECT_EQ(at("kept"), at("rounds")) << "rounds that lost the focus: " << at("lost");
    if (HasFailure()) desktop.printLog();
}

INSTANTIATE_TEST_SUITE_P(Compositor, AlertFocusEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithCompositor" : "Plain"; });

} // namespace

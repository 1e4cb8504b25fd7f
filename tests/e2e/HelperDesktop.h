#pragma once
// A test that runs one of the desktop helpers (helpers/*_child) on an X desktop of its own: the
// desktop up (support/XDesktop.h), the application's home in a temporary folder with the usual
// scenario, and the screens folder made for the pictures the helper keeps. Skips where Xvfb is not
// installed.
#include "support/TempDir.h"
#include "support/XDesktop.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kv::test {

class HelperDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XDesktop::available()) GTEST_SKIP() << "Xvfb is not installed here";
        ASSERT_TRUE(desktop.start()) << "the desktop did not come up";
        desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
        QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));
    }

    TempDir home;
    XDesktop desktop;
};

} // namespace kv::test

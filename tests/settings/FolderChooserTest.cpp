// Choosing the folder watched for captures: what is asked, and what is stored for each answer.
#include "settings/FolderChooser.h"

#include "FakeFolderChooser.h"

#include "core/AppSettings.h"
#include "platform/DefaultsStore.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::FakeFolderChooser;

class ScreenshotFolderChoice : public ::testing::Test {
protected:
    InMemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    FakeFolderChooser chooser;
};

TEST_F(ScreenshotFolderChoice, AsksForOneFolderStartingOnTheDesktopOrTheStoredFolder) {
    chooser.answer = std::nullopt;
    chooseScreenshotFolder(settings, chooser, nullptr);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests.back(), (FolderChooser::Request{"Choose a Folder to Watch for Captures",
                                                              "Watch Folder", "/home/ann/Desktop"}));

    settings.setScreenshotFolder("/srv/shots");
    chooseScreenshotFolder(settings, chooser, nullptr);
    EXPECT_EQ(chooser.requests.back().startFolder, "/srv/shots");

    // No Desktop known and nothing stored: the chooser picks its own start.
    settings.setScreenshotFolder("");
    chooser.desktop = "";
    chooseScreenshotFolder(settings, chooser, nullptr);
    EXPECT_EQ(chooser.requests.back().startFolder, "");
}

TEST_F(ScreenshotFolderChoice, StoresOnlyAnAbsoluteChosenFolder) {
    settings.setScreenshotFolder("/srv/shots");
    int writes = 0;
    QObject::connect(&settings, &AppSettings::screenshotFolderChanged, [&] { ++writes; });

    // Cancel, an empty answer and a relative one leave the stored folder alone.
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(""),
                                                 std::optional<QString>("Pictures")}) {
        chooser.answer = answer;
        EXPECT_FALSE(chooseScreenshotFolder(settings, chooser, nullptr));
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(settings.screenshotFolder(), "/srv/shots");

    // A folder that may not exist is stored: the capture watch finds out and reports it.
    chooser.answer = "/home/ann/New Shots";
    EXPECT_TRUE(chooseScreenshotFolder(settings, chooser, nullptr));
    EXPECT_EQ(settings.screenshotFolder(), "/home/ann/New Shots");
    EXPECT_EQ(defaults.value("screenshotFolder"), DefaultValue(QStringLiteral("/home/ann/New Shots")));
    EXPECT_EQ(writes, 1);
}

} // namespace
} // namespace kv

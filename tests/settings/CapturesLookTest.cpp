// What the Captures section shows for each state of the settings and the capture watch.
#include "settings/CapturesLook.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Access = AppModel::Access;

TEST(CapturesVisibility, FollowsHomeFolderRootAndProblem) {
    struct Case {
        bool home;
        const char* folder;
        bool root, problem;
        CapturesVisibility want; // folder row, stop, alert row, coverage card, problem
    };
    const Case cases[] = {
        {false, "", false, false, {true, false, false, false, false}},
        {false, "/data/shots", false, false, {true, true, false, false, false}},
        // The model has not published the new root yet: the folder row is there, the rest waits.
        {false, "/data/shots", true, false, {true, true, true, true, false}},
        {false, "/data/shots", true, true, {true, true, true, true, true}},
        // Watching the home folder hides the folder row even with a folder stored.
        {true, "/data/shots", true, false, {false, false, true, true, false}},
        {true, "", true, true, {false, false, true, true, true}},
        {true, "", false, false, {false, false, false, false, false}},
        // A problem without a root has no card to be shown in.
        {false, "", false, true, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const auto got = capturesVisibility(c.home, QString::fromUtf8(c.folder), c.root, c.problem);
        EXPECT_EQ(got, c.want) << "home " << c.home << " folder '" << c.folder << "' root " << c.root << " problem "
                               << c.problem;
    }
}

TEST(CapturesLook, FolderCaptionAbbreviatesTheHomeFolderOnly) {
    EXPECT_EQ(folderCaption("", "/home/ann"), (ColoredText{"No folder selected", Theme::textSecondary()}));
    EXPECT_EQ(folderCaption("/home/ann/Pictures/Shots", "/home/ann"),
              (ColoredText{"~/Pictures/Shots", Theme::textPrimary()}));
    EXPECT_EQ(folderCaption("/home/annex/Shots", "/home/ann").text, "/home/annex/Shots");
    EXPECT_EQ(folderCaption("/srv/shots", "/home/ann").text, "/srv/shots");
}

TEST(CapturesLook, StatusAndAccessTextsAndColours) {
    EXPECT_EQ(captureStatusLook(true),
              (CaptureStatusLook{"Capture monitoring active", "checkmark.circle.fill", Theme::vellin()}));
    EXPECT_EQ(captureStatusLook(false), (CaptureStatusLook{"Capture monitoring unavailable",
                                                           "exclamationmark.circle.fill", Theme::attention()}));

    EXPECT_EQ(accessLook(Access::unchecked), (ColoredText{"Access unchecked", Theme::textSecondary()}));
    EXPECT_EQ(accessLook(Access::readable), (ColoredText{"Metadata accessible", Theme::textSecondary()}));
    EXPECT_EQ(accessLook(Access::inaccessible), (ColoredText{"Inaccessible", Theme::attention()}));
    EXPECT_EQ(accessLook(Access::missing), (ColoredText{"Folder missing", Theme::textSecondary()}));
    EXPECT_EQ(accessLook(std::nullopt), (ColoredText{"", Theme::textSecondary()}));
}

TEST(CapturesLook, CoverageRowsInCodePointOrderOfTheFullPath) {
    const AppModel::Coverage coverage{
        {"/home/ann/Library", Access::unchecked},  {"/home/ann/desktop", Access::readable},
        {"/home/ann/Documents", Access::missing},  {"/home/ann/Desktop", Access::inaccessible},
        {"/home/ann", Access::readable},           {"/home/ann/\u00c9t\u00e9", Access::unchecked},
        {"/home/ann/\U0001F4F7 shots", Access::unchecked}, {"/home/ann/\uFF21", Access::unchecked},
    };
    QStringList order, shown;
    for (const CoverageRow& row : coverageRows(coverage, "/home/ann")) {
        order << row.path;
        shown << row.shownPath;
    }
    // Upper case before lower case; U+FF21 before the astral U+1F4F7, which UTF-16 order would swap.
    EXPECT_EQ(order, (QStringList{"/home/ann", "/home/ann/Desktop", "/home/ann/Documents", "/home/ann/Library",
                                  "/home/ann/desktop", "/home/ann/\u00c9t\u00e9", "/home/ann/\uFF21",
                                  "/home/ann/\U0001F4F7 shots"}));
    EXPECT_EQ(shown.first(), "~");
    EXPECT_EQ(shown.at(1), "~/Desktop");

    const auto rows = coverageRows(coverage, "/home/ann");
    EXPECT_EQ(rows.at(1).access, (ColoredText{"Inaccessible", Theme::attention()}));
    EXPECT_EQ(rows.at(2).access.text, "Folder missing");
}

} // namespace
} // namespace kv

/*
 * Checks the rules that judge a file by its name, extension and age. The extension is cut from the
 * last path component and lower-cased, and classOf() expects it in that form; the recording name
 * and freshness rules are tested on their own.
 */
#include "sources/CaptureClassifier.h"

#include <gtest/gtest.h>

using namespace kv;
using C = CaptureClassifier;

TEST(CaptureClassifier, LowercaseExtension) {
    // A leading dot does not start an extension, nor does a dot in a folder name; a trailing dot
    // gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/Shot.PNG", "png"}, {"archive.tar.gz", "gz"}, {"/x/.hidden", ""}, {"/x/.hidden.png", "png"},
        {"/x/clip", ""},        {"/x/name.", ""},         {"/x.d/clip", ""},  {"/x/ÉTÉ.MOV", "mov"},
    };
    for (auto [path, ext] : cases) EXPECT_EQ(C::lowercaseExtension(QString::fromUtf8(path)), QString::fromUtf8(ext)) << path;
}

TEST(CaptureClassifier, ExtensionClasses) {
    for (auto e : C::images) EXPECT_EQ(C::classOf(QStringView(e)), C::ExtensionClass::image);
    for (auto e : C::movies) EXPECT_EQ(C::classOf(QStringView(e)), C::ExtensionClass::movie);
    EXPECT_EQ(C::classOf(u"txt"), C::ExtensionClass::other);
    EXPECT_EQ(C::classOf(u""), C::ExtensionClass::other);
    EXPECT_EQ(C::classOf(u"PNG"), C::ExtensionClass::other) << "callers pass the lower-cased extension";
}

TEST(CaptureClassifier, RecognizableRecordingNames) {
    // Blanks, underscores and hyphens around and between the two words do not matter, but the
    // words must come first and be followed by a separator or the end: "__Screen--Capture__"
    // passes, "screencapture2" does not.
    const std::pair<const char*, bool> cases[] = {
        {"/u/Screen Recording 2025-03-14 at 09.26.53.mov", true},
        {"screen_recording.mp4", true},
        {"ScreenCapture.mov", true},
        {"__Screen--Capture__.mov", true},
        {"screen recording_.mov", true},
        {"Screen Recording", true},
        {"screencapture2.mov", false},
        {"My Screen Recording.mov", false},
        {"screen recordings.mov", false},
        {"screen.recording.mov", false},
        {"holiday.mov", false},
        {".screen recording", false}, // the only dot leads: the base keeps it
        {"Screencast from 2026-12-16 21-46-43.webm", false}, // the desktop tools' names are the name rule's
    };
    for (auto [name, ok] : cases) EXPECT_EQ(C::isRecognizableRecordingName(QString::fromUtf8(name)), ok) << name;
}

TEST(CaptureClassifier, Freshness) {
    const Date started = Date(std::chrono::seconds(1'700'000'000));
    const Date now = started + std::chrono::seconds(100);
    // The window excludes its far end: an age of 29.999999 s is fresh, 30 s is not. A time 5 s
    // ahead of now passes.
    EXPECT_TRUE(C::isFresh(now - Micros(29'999'999), started, now));
    EXPECT_FALSE(C::isFresh(now - std::chrono::seconds(30), started, now));
    EXPECT_TRUE(C::isFresh(now + std::chrono::seconds(5), started, now));
    // Barely a second old, yet a microsecond before the start, so not fresh.
    EXPECT_FALSE(C::isFresh(started - Micros(1), started, started + std::chrono::seconds(1)));
    EXPECT_FALSE(C::isFresh(std::nullopt, started, now));
}

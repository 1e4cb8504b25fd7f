#pragma once
// The fixed rules that tell a capture file by its name and times: extension classes, the
// recognizable recording name and freshness. The desktop tools' own names are CaptureNameRule's.
#include "platform/Date.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

struct CaptureClassifier {
    enum class ExtensionClass { image, movie, other };

    static constexpr std::array<const char16_t*, 11> images{u"png", u"jpg",  u"jpeg", u"heic", u"heif", u"tiff",
                                                            u"tif", u"pdf",  u"gif",  u"webp", u"bmp"};
    static constexpr std::array<const char16_t*, 6> movies{u"mov", u"mp4", u"m4v", u"webm", u"mkv", u"avi"};
    static constexpr std::array<const char16_t*, 4> recordingPrefixes{u"screen recording", u"screenrecording",
                                                                       u"screen capture", u"screencapture"};

    // How long after its birth a file still counts as just saved.
    static constexpr Micros freshness = Micros(30'000'000);

    // "Shot.PNG" gives "png", "archive.tar.gz" gives "gz", ".hidden" and "clip" give "".
    static QString lowercaseExtension(QStringView path);
    // The class of a lower-cased extension.
    static ExtensionClass classOf(QStringView lowercaseExtension);
    // Named like the system's screen recordings: "Screen Recording 2025-03-14 at 09.26.53.mov",
    // "screen_recording.mp4", "ScreenCapture.mov"; not "My Screen Recording.mov".
    static bool isRecognizableRecordingName(QStringView path);
    // The base name (before the last ".") lower-cased, each run of "_", "-" and " " made one blank,
    // a leading run dropped and a trailing blank removed: the form both name rules compare.
    static QString normalizedBaseName(QStringView path);
    // The whole last component in that form, extension and all.
    static QString normalizedName(QStringView path);
    // Any text in that form.
    static QString normalized(QStringView text);
    // Born since the watch started and less than 30 s ago (a birth in the future counts as fresh).
    static bool isFresh(std::optional<Date> birth, Date started, Date now);
};

} // namespace kv

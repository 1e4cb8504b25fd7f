#pragma once
// Whether a file is named like a screenshot or a screencast of the desktop's own tools, in English
// or in a language the tools were found translated into. Made once from the names and then only
// read, so one rule can be handed to the monitor thread.
#include "platform/DesktopCaptureNames.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

namespace kv {

class CaptureNameRule {
public:
    // The formats the desktop tools save in: only these are taken for captures by their name.
    static constexpr std::array<const char16_t*, 6> screenshotFormats{u"png", u"jpg", u"jpeg", u"webp", u"bmp", u"tiff"};
    static constexpr std::array<const char16_t*, 3> screencastFormats{u"webm", u"mp4", u"mkv"};

    explicit CaptureNameRule(const DesktopCaptureNames& names = DesktopCaptureNames::english());

    // "Screenshot from 2026-12-16 21-46-43.png", "Screenshot_20261216_214643.png" and, with German
    // names, "Bildschirmfoto vom 2026-12-17 06-07-12.png"; not "my screenshot.png" nor
    // "Screenshot of invoice.pdf".
    bool isScreenshotName(QStringView path) const;
    // "Screencast from 2026-12-16 21-46-43.webm", "Screencast_20261216_214643.mkv".
    bool isScreencastName(QStringView path) const;

private:
    // A name in the compared form (see CaptureClassifier::normalizedBaseName): a word stands alone
    // or before a blank; a template's text before and after the time, which must hold a digit.
    struct Pattern {
        QString before;
        QString after;
        bool word = false;
    };
    static QList<Pattern> patternsOf(const QStringList& names);
    static bool matches(const QList<Pattern>& patterns, QStringView path);

    QList<Pattern> screenshots_;
    QList<Pattern> screencasts_;
};

} // namespace kv

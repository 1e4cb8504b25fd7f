#pragma once
// Whether a file is named like a screenshot or a screencast of the desktop's own tools, in English
// or in a language the tools were found translated into. Made once from the names and then only
// read, so one rule can be handed to the monitor thread.
#include "platform/DesktopCaptureNames.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <span>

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
    bool isScreenshotName(QStringView path) const { return !screenshotFormat(path).isEmpty(); }
    // "Screencast from 2026-12-16 21-46-43.webm", "Screencast_20261216_214643.mkv".
    bool isScreencastName(QStringView path) const { return !screencastFormat(path).isEmpty(); }
    // The lower-cased format of a file so named ("png"), empty for any other name. It is the
    // extension, or, where a translation puts words after it ("2026-12-17 06-07-12.png থেকে
    // স্ক্রিনশট"), the format the name holds.
    QString screenshotFormat(QStringView path) const;
    QString screencastFormat(QStringView path) const;
    // Whether a name without a capture format at its end can still be one of the tools' names.
    bool hasInnerFormats() const { return innerFormats_; }

private:
    // A name in the compared form (see CaptureClassifier::normalizedBaseName). A word stands alone or
    // before a blank. A template is its texts around its slots: a time (or a counter), which holds
    // a digit and is its own word, or the file's format. It is compared with the base name, unless
    // it holds the format itself somewhere before its end (`wholeName`).
    struct Pattern {
        QStringList texts;
        QList<bool> formatSlots; // per slot between two texts: the format (else a time)
        bool word = false;
        bool wholeName = false;
        bool operator==(const Pattern&) const = default;
    };
    using Formats = std::span<const char16_t* const>;
    static QList<Pattern> patternsOf(const QStringList& names, Formats formats);
    static QString formatOf(const QList<Pattern>& patterns, Formats formats, QStringView path);

    QList<Pattern> screenshots_;
    QList<Pattern> screencasts_;
    bool innerFormats_ = false;
};

} // namespace kv

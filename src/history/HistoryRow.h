#pragma once
// How one history event is drawn in the History window's day list: its icon, name line with badges,
// second line, the capture file's two lines, the kind column, the start time and the duration, on a
// raised rounded tile. The list's delegate paints rows through this; nothing here is a widget.
#include "core/DateFormatter.h"
#include "kit/Badges.h"
#include "records/WatchEvent.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kv {

class HistoryRow {
public:
    HistoryRow() = delete;

    static constexpr qreal kPaddingH = 12;
    static constexpr qreal kPaddingV = 8;
    static constexpr qreal kSpacing = 12;
    static constexpr qreal kIconSize = 28;
    static constexpr qreal kLineSpacing = 2;
    static constexpr qreal kBadgeSpacing = 6;
    static constexpr qreal kMinGap = 8;
    static constexpr qreal kStartWidth = 84;
    static constexpr qreal kDurationWidth = 56;
    static constexpr qreal kCornerRadius = 6;
    static constexpr qreal kKindSymbolSize = 11;
    static constexpr qreal kKindSymbolGap = 4;

    static inline const QString kCaptureLine = QStringLiteral("File change \u00B7 acting process unavailable");
    static inline const QString kUnknownCreation = QStringLiteral("Unknown creation time");
    // The capture file's creation time in `locale`'s own forms: its abbreviated date (its long date
    // without the weekday, the month's name abbreviated: "Mar 14, 2025", "14. März 2025") and its
    // standard time (its long time without the zone: "8:31:02 AM", "08:31:02"), joined by ", ".
    static QString fileDatePattern(const QLocale& locale);
    static QString abbreviatedDatePattern(const QLocale& locale);
    static QString standardTimePattern(const QLocale& locale);

    // Texts are cut to this many characters before a row measures or shapes them: a row shows far
    // fewer, and a name of megabytes would otherwise be laid out whole at every paint. A tooltip
    // shows the start of a longer text.
    static constexpr qsizetype kShownLength = 300;
    static constexpr qsizetype kTooltipLength = 1000;
    // `text` cut to `length` characters (never inside a surrogate pair), with "…" when it was cut.
    static QString shown(const QString& text, qsizetype length = kShownLength);

    // What a row reads besides its event: the muted apps, the two date formats and the app icons.
    struct Context {
        const QSet<QString>* trusted = nullptr;
        const DateFormatter* startTime = nullptr; // the start column
        const DateFormatter* fileDate = nullptr;  // the capture file's creation time
        std::function<std::optional<QImage>(const QString& bundleID)> icon;
    };

    // Sensor events (no device) show the app's icon; device events a glyph tile.
    static bool isDeviceEvent(const WatchEvent& e) { return e.device.has_value(); }

    // "—" for an instant device event, "Unknown" when interrupted, "Live" while open, else the duration.
    static QString durationText(const WatchEvent& e);
    // The bundle identifier of a sensor event, the detail of a device event, else empty.
    static QString secondLine(const WatchEvent& e);
    // "First seen", "Away", "Muted", in that order, as they apply.
    static QList<BadgeKind> badges(const WatchEvent& e, const QSet<QString>& trusted);
    // Creation time, type, size and evidence of a capture file, joined by " · ".
    static QString fileLine(const CaptureFile& file, const DateFormatter& fileDate);
    // "Previous location …" for a moved file, else its path; the start of it when it is very long.
    static QString fileTooltip(const CaptureFile& file);
    // "Screenshot" or "Video" for a capture, else nothing (the sensor chip is drawn).
    static std::optional<QString> captureKindText(const WatchEvent& e);

    // What a screen reader says after the row's name: the second line, the capture file's lines, the
    // kind, the start time, the duration and the badges, as the row shows them, joined by ", ".
    static QString spokenDetails(const WatchEvent& e, const Context& ctx);

    // Height of a row with and without the capture lines.
    static qreal height(bool capture);

    // Where the parts of a row go inside the tile `row`.
    struct Layout {
        QRectF icon;
        QRectF name;      // the name line, badges included
        QRectF second;
        QRectF captureLine;
        QRectF fileLine;
        QRectF kind;
        QRectF start;
        QRectF duration;
    };
    static Layout layout(const QRectF& row, const WatchEvent& e);

    static void paint(QPainter& painter, const QRectF& row, const WatchEvent& e, const Context& ctx);
};

} // namespace kv

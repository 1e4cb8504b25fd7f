#pragma once
// The two rows of the recent-activity lists, painted whole: one recorded sensor session, and one
// recorded device event or capture file. They stretch across the width offered and elide their texts.
// Holds `EventRow`, what both share, and the rows `RecentRow` and `DeviceEventRow`.
#include "kit/Glyph.h"
#include "records/WatchEvent.h"

#include <QWidget>

namespace kv {

// What both rows share: the recorded event, a 24-pixel tile, 8 between the parts, 4 above and below,
// and at least 8 before the trailing text.
class EventRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kIconSize = 24;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kPadding = 4;
    static constexpr qreal kMinGap = 8;

    const WatchEvent& event() const { return event_; }

protected:
    explicit EventRow(WatchEvent event, QWidget* parent = nullptr);
    WatchEvent event_;
};

class RecentRow : public EventRow {
    Q_OBJECT
public:
    static constexpr qreal kBadgeSpacing = 6;

    explicit RecentRow(WatchEvent event, QWidget* parent = nullptr);

    // The first present of the app name, title and identifier; else "Unknown".
    static QString displayName(const WatchEvent& event);
    // "Unknown" for an interrupted session, "Live" for an open one, else its duration (never negative).
    static QString trailingText(const WatchEvent& event);
    // The sensor's word, " · " and when it started.
    static QString caption(const WatchEvent& event);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DeviceEventRow : public EventRow {
    Q_OBJECT
public:
    static constexpr qreal kLineSpacing = 1;

    explicit DeviceEventRow(WatchEvent event, QWidget* parent = nullptr);

    static Glyph glyph(const WatchEvent& event);
    static QString title(const WatchEvent& event);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv

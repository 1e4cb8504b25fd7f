#pragma once
// The two rows of the recent-activity lists, painted whole: one recorded sensor session, and one
// recorded device event or capture file. They stretch across the width offered and elide their texts.
#include "kit/Glyph.h"
#include "records/WatchEvent.h"

#include <QWidget>

namespace kv {

class RecentRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kIconSize = 24;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kPadding = 4;
    static constexpr qreal kBadgeSpacing = 6;
    static constexpr qreal kMinGap = 8;

    explicit RecentRow(WatchEvent event, QWidget* parent = nullptr);
    const WatchEvent& event() const { return event_; }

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

private:
    WatchEvent event_;
};

class DeviceEventRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kIconSize = 24;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kPadding = 4;
    static constexpr qreal kLineSpacing = 1;
    static constexpr qreal kMinGap = 8;

    explicit DeviceEventRow(WatchEvent event, QWidget* parent = nullptr);
    const WatchEvent& event() const { return event_; }

    static Glyph glyph(const WatchEvent& event);
    static QString title(const WatchEvent& event);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WatchEvent event_;
};

} // namespace kv

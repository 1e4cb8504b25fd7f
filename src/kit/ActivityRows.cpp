/*
 * Paints rows for app activity and for device events directly, without labels. A row keeps its
 * event and hands it to a layout function, which makes styled text lines and heights from it. The
 * size hints and the paint event each call that function anew, so no measurement is stored and the
 * requested size rests on the same numbers as the painting. Painting works from the edges inward:
 * icon at the left, trailing text at the right in its full width, and the texts between them share
 * what is left.
 */
#include "kit/ActivityRows.h"

#include "core/Fmt.h"
#include "kit/Badges.h"
#include "kit/IconChip.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Rounds up because a widget's size is whole pixels: a width of 120.2 cut to 120 would be too
// narrow for its text, so it becomes 121.
QSize ceilSize(qreal w, qreal h) { return {int(std::ceil(w)), int(std::ceil(h))}; }

} // namespace

// The row stretches sideways but keeps the height of its size hint, which the subclasses work out.
EventRow::EventRow(WatchEvent event, QWidget* parent) : QWidget(parent), event_(std::move(event)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// ---- RecentRow

RecentRow::RecentRow(WatchEvent event, QWidget* parent) : EventRow(std::move(event), parent) {}

// Tries the app name, then the title, then the bundle ID, and takes the first that is set.
QString RecentRow::displayName(const WatchEvent& e) {
    for (const SharedOptional<QString>* field : {&e.appName, &e.title, &e.bundleID})
        if (field->has_value()) return **field;
    return QStringLiteral("Unknown");
}

// The order of the tests matters: an interrupted event shows no duration even when it has an end.
// An end before the start, say 8 against 10, gives -2 and is raised to 0.
QString RecentRow::trailingText(const WatchEvent& e) {
    if (e.interrupted.value_or(false)) return QStringLiteral("Unknown");
    if (!e.end) return QStringLiteral("Live");
    return Fmt::duration(std::max(0.0, secondsBetween(e.start, *e.end)));
}

QString RecentRow::caption(const WatchEvent& e) {
    return sensorStyle(e.sensor).word + QStringLiteral(" \u00B7 ") + Fmt::when(e.start);
}

namespace {

struct RecentLayout {
    TextLine name, caption, trailing;
    bool badge;
    qreal topRow, height;
};

RecentLayout recentLayout(const WatchEvent& e) {
    RecentLayout l{TextLine{RecentRow::displayName(e), Theme::labelStrong(), Theme::textPrimary()},
                   TextLine{RecentRow::caption(e), Theme::caption(), Theme::textSecondary()},
                   TextLine{RecentRow::trailingText(e), Theme::value(), Theme::textSecondary()}, e.firstTime, 0, 0};
    // The badge can be taller than the name, so the taller of the two sets the line. Padding
    // counts inside topRow and again in height: with a line of 16, a padding of 4 and a caption of
    // 12, topRow is 24, the stack 36 and the height at least 44.
    const qreal line = l.badge ? std::max(l.name.height(), BadgeView::kHeight) : l.name.height();
    l.topRow = line + 2 * RecentRow::kPadding;
    l.height = 2 * RecentRow::kPadding + std::max(RecentRow::kIconSize, l.topRow + l.caption.height());
    return l;
}

} // namespace

QSize RecentRow::sizeHint() const {
    const RecentLayout l = recentLayout(event_);
    const qreal badge = l.badge ? kBadgeSpacing + BadgeView::sizeFor(BadgeKind::firstTime).width() : 0;
    const qreal stack = std::max(l.name.width() + badge, l.caption.width());
    return ceilSize(kIconSize + kSpacing + stack + kMinGap + l.trailing.width(), l.height);
}

// Leaves out the name and caption, which may shrink to nothing; the icon and the trailing text
// keep their room.
QSize RecentRow::minimumSizeHint() const {
    const RecentLayout l = recentLayout(event_);
    return ceilSize(kIconSize + kSpacing + kMinGap + l.trailing.width(), l.height);
}

void RecentRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const RecentLayout l = recentLayout(event_);
    const qreal w = width(), h = height();
    const QString name = displayName(event_);
    AppIconView::paint(p, QRectF(0, (h - kIconSize) / 2, kIconSize, kIconSize), AppIconView::iconFor(event_.bundleID),
                       name);

    const qreal trailingWidth = l.trailing.width();
    l.trailing.paint(p, QRectF(w - trailingWidth, 0, trailingWidth, h), Qt::AlignRight);

    const qreal left = kIconSize + kSpacing;
    // Clamped because a row narrower than its fixed parts would otherwise give a negative width.
    const qreal room = std::max(qreal(0), w - trailingWidth - kMinGap - left);
    const qreal stackTop = (h - (l.topRow + l.caption.height())) / 2;
    const QSizeF badge = BadgeView::sizeFor(BadgeKind::firstTime);
    const qreal nameRoom = l.badge ? std::max(qreal(0), room - kBadgeSpacing - badge.width()) : room;
    // The name gives way before the badge: with a room of 100, a gap of 6 and a badge of 40 it
    // gets at most 54. A shorter name keeps its own width, so the badge follows right after it.
    const qreal nameWidth = std::min(nameRoom, l.name.width());
    const QRectF nameRect(left, stackTop, nameWidth, l.topRow);
    l.name.paint(p, nameRect);
    if (l.badge)
        BadgeView::paint(p, QPointF(nameRect.right() + kBadgeSpacing, nameRect.center().y() - badge.height() / 2),
                         BadgeKind::firstTime);
    l.caption.paint(p, QRectF(left, stackTop + l.topRow, room, l.caption.height()));
}

// ---- DeviceEventRow

DeviceEventRow::DeviceEventRow(WatchEvent event, QWidget* parent) : EventRow(std::move(event), parent) {}

// An event without a device gets the lid glyph. The switch has no default, so a compiler that
// checks enum switches can point out a new kind; the last return covers a value outside the listed
// ones.
Glyph DeviceEventRow::glyph(const WatchEvent& e) {
    if (!e.device) return Glyph::lid;
    switch (*e.device) {
    case DeviceKind::lid: return Glyph::lid;
    case DeviceKind::keyboard: return Glyph::keyboard;
    case DeviceKind::pointer: return Glyph::pointer;
    case DeviceKind::powerIn:
    case DeviceKind::powerOut: return Glyph::plug;
    case DeviceKind::usb: return Glyph::usb;
    case DeviceKind::screenshot:
    case DeviceKind::screenRecordingFile: return Glyph::screen;
    }
    return Glyph::lid;
}

QString DeviceEventRow::title(const WatchEvent& e) { return e.title.value_or(QStringLiteral("Activity")); }

namespace {

struct DeviceLayout {
    TextLine title, detail, time;
    qreal stack, height;
};

DeviceLayout deviceLayout(const WatchEvent& e) {
    DeviceLayout l{TextLine{DeviceEventRow::title(e), Theme::labelStrong(), Theme::textPrimary()},
                   TextLine{e.detail.value_or(QString()), Theme::caption(), Theme::textSecondary()},
                   TextLine{Fmt::timeFormatter().format(e.start), Theme::label(), Theme::textSecondary()}, 0, 0};
    // An empty detail still takes its line, so every row has the same height.
    l.stack = l.title.height() + DeviceEventRow::kLineSpacing + l.detail.height();
    // The icon sets the least height; the text stack counts once it is taller.
    l.height = 2 * DeviceEventRow::kPadding + std::max(DeviceEventRow::kIconSize, l.stack);
    return l;
}

} // namespace

QSize DeviceEventRow::sizeHint() const {
    const DeviceLayout l = deviceLayout(event_);
    return ceilSize(kIconSize + kSpacing + std::max(l.title.width(), l.detail.width()) + kMinGap + l.time.width(),
                    l.height);
}

QSize DeviceEventRow::minimumSizeHint() const {
    const DeviceLayout l = deviceLayout(event_);
    return ceilSize(kIconSize + kSpacing + kMinGap + l.time.width(), l.height);
}

void DeviceEventRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const DeviceLayout l = deviceLayout(event_);
    const qreal w = width(), h = height();
    IconChip::paint(p, QRectF(0, (h - kIconSize) / 2, kIconSize, kIconSize), glyph(event_), Theme::tileRaised(),
                    Theme::textPrimary(), kIconSize);
    const qreal timeWidth = l.time.width();
    l.time.paint(p, QRectF(w - timeWidth, 0, timeWidth, h), Qt::AlignRight);
    const qreal left = kIconSize + kSpacing;
    const qreal room = std::max(qreal(0), w - timeWidth - kMinGap - left);
    // Centres title and detail as one block, so they stay level with the icon when the row is
    // taller than its hint.
    const qreal top = (h - l.stack) / 2;
    l.title.paint(p, QRectF(left, top, room, l.title.height()));
    l.detail.paint(p, QRectF(left, top + l.title.height() + kLineSpacing, room, l.detail.height()));
}

} // namespace kv

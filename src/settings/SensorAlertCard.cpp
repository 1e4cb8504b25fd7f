/*
 * Draws a sensor's card by hand and leaves only the switch to a child widget. The bound setting
 * and the hover flag are the whole state: look() turns them into texts and colours on each call,
 * and both painting and measuring start from it. Nothing is cached, so a change needs only a
 * repaint, which sync() and the hover handlers request. The size hints and paintEvent() use the
 * same paddings and gaps and have to be changed together.
 */
#include "settings/SensorAlertCard.h"

#include "kit/ColorMath.h"
#include "kit/GlassToggle.h"
#include "kit/IconChip.h"
#include "kit/SensorStyle.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "settings/SettingsSurface.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr qreal kPadX = 10, kPadY = 8, kSpacing = 9;

} // namespace

QColor SensorAlertCardLook::sensorColor(Sensor sensor) { return sensorStyle(sensor).color; }

SensorAlertCardLook SensorAlertCardLook::of(Sensor sensor, bool on, bool hovered) {
    const QColor c = sensorColor(sensor);
    SensorAlertCardLook l;
    l.title = fullName(sensor);
    if (on) {
        l.status = QStringLiteral("Alerts active");
        l.chipBackground = withAlpha(c, 0.18);
        l.chipForeground = c;
        l.statusColor = withAlpha(c, 0.9);
        l.background = withAlpha(c, hovered ? 0.12 : 0.08);
        l.border = withAlpha(c, 0.28);
    } else {
        l.status = QStringLiteral("Muted");
        l.chipBackground = withAlpha(Qt::white, 0.06);
        l.chipForeground = Theme::textSecondary();
        l.statusColor = Theme::textSecondary();
        l.background = withAlpha(Qt::white, hovered ? 0.08 : 0.05);
        l.border = withAlpha(Qt::white, 0.10);
    }
    return l;
}

// The binding is copied into isOn_ first and the parameter then moved into the toggle, so card and
// switch each hold one for the same setting.
SensorAlertCard::SensorAlertCard(Sensor sensor, Binding<bool> isOn, QWidget* parent)
    : QWidget(parent), sensor_(sensor), isOn_(isOn) {
    setAttribute(Qt::WA_Hover);
    const QString title = fullName(sensor);
    toggle_ = new VellinToggle(title, std::move(isOn), SensorAlertCardLook::sensorColor(sensor), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kPadX), int(kPadY), int(kPadX), int(kPadY));
    // The layout holds nothing but the switch, pushed to the right edge; the icon and texts at the
    // left are painted.
    row->addStretch(1);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void SensorAlertCard::sync() {
    // The switch is synced as well as the card, since it draws its own state.
    toggle_->sync();
    update();
}

QSize SensorAlertCard::sizeHint() const {
    const SensorAlertCardLook l = look();
    const TextLine title{l.title, Theme::labelStrong(), {}};
    const TextLine status{l.status, Theme::micro(), {}};
    // The longer status is measured even while the card is muted, so switching does not make the
    // hinted width jump.
    const TextLine other{QStringLiteral("Alerts active"), Theme::micro(), {}};
    const qreal texts = std::max({title.width(), status.width(), other.width()});
    const QSize t = toggle_->sizeHint();
    // The fixed parts add up to 10 + 28 + 9 + 4 + 10 = 61: with texts 80 wide and a switch of 36
    // the hint is 177. The height is at least 8 + 28 + 8 = 44.
    const qreal w = kPadX + SensorAlertCardLook::kChip + kSpacing + texts + 4 + t.width() + kPadX;
    const qreal h = kPadY + std::max({SensorAlertCardLook::kChip, title.height() + 1 + status.height(), qreal(t.height())}) + kPadY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// Keeps just 24 for the texts, so the card can shrink to 85 plus the switch; the height stays that
// of the size hint.
QSize SensorAlertCard::minimumSizeHint() const {
    const QSize t = toggle_->sizeHint();
    return {int(std::ceil(kPadX + SensorAlertCardLook::kChip + kSpacing + 24 + 4 + t.width() + kPadX)), sizeHint().height()};
}

void SensorAlertCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SensorAlertCardLook l = look();
    paintSurface(painter, rect(), SensorAlertCardLook::kRadius, l.background, l.border);
    const qreal chip = SensorAlertCardLook::kChip;
    IconChip::paint(painter, QRectF(kPadX, (height() - chip) / 2, chip, chip), sensorStyle(sensor_).glyph,
                    l.chipBackground, l.chipForeground, chip);
    const TextLine title{l.title, Theme::labelStrong(), Theme::textPrimary()};
    const TextLine status{l.status, Theme::micro(), l.statusColor};
    const qreal x = kPadX + chip + kSpacing;
    // The texts end 4 before the switch's actual position. On a very narrow card that may lie left
    // of x, so the widths below are held at 0 or more.
    const qreal right = toggle_->geometry().left() - 4;
    const qreal block = title.height() + 1 + status.height();
    // Title, a gap of 1 and status are centred as one block: at a height of 60, with lines of 16
    // and 13, the block is 30, the title starts at 15 and the status at 32.
    const qreal top = (height() - block) / 2;
    title.paint(painter, QRectF(x, top, std::max<qreal>(0, right - x), title.height()));
    status.paint(painter, QRectF(x, top + title.height() + 1, std::max<qreal>(0, right - x), status.height()));
}

void SensorAlertCard::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void SensorAlertCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace kv

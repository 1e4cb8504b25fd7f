#pragma once
// One sensor's card in the "Sensor alerts" grid: the sensor's icon, its name, "Alerts active" or
// "Muted", and the switch bound to its alert setting. Only the switch changes the setting; hovering
// changes the background only.
#include "core/Binding.h"
#include "kit/Glyph.h"
#include "records/Sensor.h"

#include <QColor>
#include <QWidget>

namespace kv {

class VellinToggle;

// The card's colours and texts in one state.
struct SensorAlertCardLook {
    QString title;
    QString status;
    QColor chipBackground;
    QColor chipForeground;
    QColor statusColor;
    QColor background;
    QColor border;
    bool operator==(const SensorAlertCardLook&) const = default;

    static constexpr qreal kRadius = 11;
    static constexpr qreal kChip = 28;
    static QColor sensorColor(Sensor sensor);
    static SensorAlertCardLook of(Sensor sensor, bool on, bool hovered);
};

class SensorAlertCard : public QWidget {
    Q_OBJECT
public:
    SensorAlertCard(Sensor sensor, Binding<bool> isOn, QWidget* parent = nullptr);

    Sensor sensor() const { return sensor_; }
    bool isOn() const { return isOn_.get ? isOn_.get() : false; }
    bool hovered() const { return hovered_; }
    SensorAlertCardLook look() const { return SensorAlertCardLook::of(sensor_, isOn(), hovered_); }
    VellinToggle* toggle() const { return toggle_; }
    // Redraws from the bound value (after a change made elsewhere).
    void sync();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Sensor sensor_;
    Binding<bool> isOn_;
    VellinToggle* toggle_;
    bool hovered_ = false;
};

} // namespace kv

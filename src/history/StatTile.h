#pragma once
// One statistic tile of the History window: a sensor's uses today and their total time.
#include "records/Sensor.h"

#include <QWidget>

namespace kv {

class StatTile final : public QWidget {
    Q_OBJECT
public:
    StatTile(Sensor sensor, qsizetype count, double total, QWidget* parent = nullptr);

    static constexpr qreal kPaddingH = 12;
    static constexpr qreal kPaddingV = 10;
    static constexpr qreal kLineSpacing = 6;
    static constexpr qreal kIconSize = 20;
    static constexpr qreal kIconSpacing = 6;
    static constexpr qreal kCornerRadius = 6;

    void setValues(qsizetype count, double total);

    // "n time(s)", digits without grouping.
    static QString countText(qsizetype count);
    // The duration followed by " total".
    static QString totalText(double total);

    Sensor sensor() const { return sensor_; }
    QString countText() const { return countText(count_); }
    QString totalText() const { return totalText(total_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Sensor sensor_;
    qsizetype count_;
    double total_;
};

} // namespace kv

#pragma once
// One sensor in the main panel's grid: its icon tile, its name, who uses it now (or that nobody does,
// or that it is unknown while the feed is not reporting) and an "In use" dot, tinted in the sensor's
// colour while in use.
#include "core/AppModel.h"

#include <QWidget>

#include <optional>

namespace kv {

class SensorTile : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kChip = 28;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kLineSpacing = 2;
    static constexpr qreal kPadding = 8;
    static constexpr qreal kMinHeight = 48;
    static constexpr qreal kDot = 5;
    static constexpr qreal kCornerRadius = 11;
    static constexpr qreal kMinTitleScale = 0.8;

    SensorTile(Sensor sensor, QWidget* parent = nullptr);

    Sensor sensor() const { return sensor_; }
    const std::optional<AppModel::ActiveUse>& use() const { return use_; }
    void setState(std::optional<AppModel::ActiveUse> use, bool reporting);

    static QString title(Sensor sensor);
    // The app using the sensor; else "No use reported" while the feed reports, else "Unknown".
    static QString subtitle(const std::optional<AppModel::ActiveUse>& use, bool reporting);
    // The title's font in `room`: its own size, shrunk down to 0.8 of it before the text is cut.
    static QFont titleFont(const QString& title, qreal room);

    QString subtitle() const { return subtitle(use_, reporting_); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Sensor sensor_;
    std::optional<AppModel::ActiveUse> use_;
    bool reporting_ = false;
};

} // namespace kv

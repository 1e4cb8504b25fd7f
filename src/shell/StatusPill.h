#pragma once
// The main panel header's capsule: a coloured dot and the sensor feed's status in a word or two.
#include "shell/MonitorStatusLook.h"

#include <QWidget>

namespace kv {

class StatusPill : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDot = 6;
    static constexpr qreal kSpacing = 6;
    static constexpr qreal kHorizontalPadding = 10;
    static constexpr qreal kVerticalPadding = 5;

    explicit StatusPill(QWidget* parent = nullptr);

    const MonitorStatusLook& look() const { return look_; }
    void setLook(MonitorStatusLook look);

    static QFont font();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MonitorStatusLook look_;
};

} // namespace kv

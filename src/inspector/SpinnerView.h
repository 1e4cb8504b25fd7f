#pragma once
// A small indeterminate progress indicator: an arc turning while the widget is shown.
#include <QColor>
#include <QWidget>

namespace kv {

class SpinnerView final : public QWidget {
    Q_OBJECT
public:
    explicit SpinnerView(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
};

} // namespace kv

#pragma once
// A column of rows on a faint white card: a rounded rectangle of corner radius 11 with a hairline
// border drawn inside its edge.
#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace kv {

class CardFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 11;

    CardFrame(qreal fillOpacity, qreal borderOpacity, QMargins padding, int spacing, QWidget* parent = nullptr);

    QVBoxLayout* rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal fill_;
    qreal border_;
    QVBoxLayout* rows_;
};

// Paints the rounded card into `rect`, for views that draw their own tiles the same way.
void paintCard(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border);

} // namespace kv

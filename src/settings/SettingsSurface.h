#pragma once
// The surfaces of the settings panel: a continuous-corner shape filled, with a 1-pixel border drawn
// just inside its edge, and the one card look every tab puts its rows on.
// Holds `SettingsCard` and its `SettingsCardLook`.
#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;
class QVBoxLayout;

namespace kv {

// Fills the rounded rectangle and strokes a 1-pixel line inside its edge (a radius of half the
// height or more gives a capsule). A brush with no style is skipped.
void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill, const QBrush& border);
// The same for a capsule.
void paintCapsule(QPainter& painter, const QRectF& rect, const QBrush& fill, const QBrush& border);

// White at 5 % on a radius-12 rounded rectangle, bordered in white at 10 %.
struct SettingsCardLook {
    static constexpr qreal kRadius = 12;
    static QColor fill();
    static QColor border();
    static void paint(QPainter& painter, const QRectF& rect);
};

// A card: a column on the card look. Rows go into `column()` (no margins, no spacing at first).
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

} // namespace kv

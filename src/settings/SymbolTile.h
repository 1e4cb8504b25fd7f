#pragma once
// A named symbol centred on a small rounded square: the icon tiles of the settings rows and cards.
// Decorative; the colours can change with the state the tile stands for.
#include <QColor>
#include <QFont>
#include <QWidget>

namespace kv {

class SymbolTile : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        qreal side;        // the square's side
        qreal radius;      // its corner radius
        qreal symbolSize;  // the symbol's point size
        QFont::Weight weight = QFont::DemiBold;
    };

    SymbolTile(QString symbol, Shape shape, QColor foreground, QColor background, QWidget* parent = nullptr);

    void setColors(QColor foreground, QColor background);
    const QString& symbol() const { return symbol_; }
    const QColor& foreground() const { return foreground_; }
    const QColor& background() const { return background_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    Shape shape_;
    QColor foreground_;
    QColor background_;
};

} // namespace kv

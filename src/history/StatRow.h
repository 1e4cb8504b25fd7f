#pragma once
// The one summary row the History window shows for a single filter: an icon chip and a caption, then
// two finished figures pushed to the trailing end.
#include "kit/Glyph.h"

#include <QColor>
#include <QWidget>

namespace kv {

class StatRow final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        Glyph glyph = Glyph::lid;
        QColor fill;
        QColor iconColor;
        QString label;
        QString count;
        QString total;

        bool operator==(const Values&) const = default;
    };

    explicit StatRow(Values values, QWidget* parent = nullptr);

    static constexpr qreal kPaddingH = 12;
    static constexpr qreal kPaddingV = 10;
    static constexpr qreal kSpacing = 12;
    static constexpr qreal kIconSize = 20;
    static constexpr qreal kIconSpacing = 6;
    static constexpr qreal kMinGap = 8;
    static constexpr qreal kCornerRadius = 6;

    const Values& values() const { return values_; }
    void setValues(Values values);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Values values_;
};

} // namespace kv

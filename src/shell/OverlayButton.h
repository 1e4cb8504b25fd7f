#pragma once
// The small capsule buttons of the alert cards and the pill: a title and/or a symbol on a faint
// white capsule. Used for the History button, the actions toggle, the card's actions and the
// pill's "+N more" button.
#include "kit/HoverButton.h"

#include <QColor>
#include <QFont>

#include <optional>

namespace kv {

struct OverlayButtonLook {
    QFont font;
    qreal height = 24;
    qreal padding = 10;                   // left and right of the content
    std::optional<QColor> base;           // an opaque fill below the white, for a button on no surface
    qreal fill = 0.09;                    // white behind the content
    std::optional<qreal> checkedFill;     // a toggle's fill while checked
    std::optional<qreal> width;           // fixed width, else the content's
    qreal borderOpacity = 0;              // a hairline border, when above 0
    std::optional<QString> symbol;        // drawn after the title (or alone)
    qreal symbolSize = 9;
    QFont::Weight symbolWeight = QFont::DemiBold;
    qreal spacing = 5;                    // between title and symbol
};

class OverlayButton : public HoverButton {
    Q_OBJECT
public:
    OverlayButton(const QString& title, OverlayButtonLook look, QWidget* parent = nullptr);

    const OverlayButtonLook& look() const { return look_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QSizeF sizeFor(QSizeF content) const override;
    void paintButton(QPainter& painter, const QRectF& bounds) const override;
    bool takesHover() const override { return isEnabled(); }

private:
    QSizeF contentSize() const;

    OverlayButtonLook look_;
};

} // namespace kv

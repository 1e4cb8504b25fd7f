#pragma once
// The buttons of the glass panels: pills inside the dock bar, and small rounded action buttons
// inside panel rows. Both use the strong label font on one line.
// Holds `DockPillButton` and `PanelActionButton`, each with its style.
#include "kit/HoverButton.h"

#include <QColor>

namespace kv {

// A capsule; the active pill carries the brand colour, the others a faint white.
struct DockPillButtonStyle {
    bool compact = false;
    bool active = false;

    static constexpr qreal kMinSide = 26;
    qreal horizontalPadding() const { return compact ? 9 : 11; }
    const QColor& textColor() const;
    QColor fill(bool pressed, bool hovered) const;
    QSizeF sizeFor(QSizeF content) const;
};

class DockPillButton : public HoverButton {
    Q_OBJECT
public:
    DockPillButton(ZfButtonLabel label, DockPillButtonStyle style, QWidget* parent = nullptr);
    const DockPillButtonStyle& buttonStyle() const { return style_; }
    void setActive(bool active);

protected:
    QSizeF sizeFor(QSizeF content) const override { return style_.sizeFor(content); }
    void paintButton(QPainter& painter, const QRectF& bounds) const override;

private:
    DockPillButtonStyle style_;
};

// A rounded rectangle; a disabled button shows disabled text and never takes the hover fill.
struct PanelActionStyle {
    static constexpr qreal kPadding = 9;
    static constexpr qreal kMinSide = 28;
    static constexpr qreal kCornerRadius = 7;
    static const QColor& textColor(bool enabled);
    static QColor fill(bool pressed, bool hovered);
    static QSizeF sizeFor(QSizeF content);
};

class PanelActionButton : public HoverButton {
    Q_OBJECT
public:
    explicit PanelActionButton(ZfButtonLabel label, QWidget* parent = nullptr);

protected:
    QSizeF sizeFor(QSizeF content) const override { return PanelActionStyle::sizeFor(content); }
    void paintButton(QPainter& painter, const QRectF& bounds) const override;
    bool takesHover() const override { return isEnabled(); }
    qreal ringRadius() const override { return PanelActionStyle::kCornerRadius; }
};

} // namespace kv

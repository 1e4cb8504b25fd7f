#pragma once
// The brand-coloured capsule button of the main panel ("Update", "History"): the strong label in
// action ink, 12 beside and 5 above and below the label, at least 26 high. The fill dims while
// pressed and a little while hovered.
#include "kit/HoverButton.h"

#include <QColor>
#include <QSizeF>

#include <optional>

namespace kv {

struct NotchPrimaryPillStyle {
    static constexpr qreal kHorizontalPadding = 12;
    static constexpr qreal kVerticalPadding = 5;
    static constexpr qreal kMinHeight = 26;
    static constexpr qreal kTrailingSymbolSpacing = 4;

    static QColor fill(bool pressed, bool hovered);
    static QSizeF sizeFor(QSizeF content);
};

// A title, optionally followed by a named symbol.
class NotchPrimaryPillButton : public HoverButton {
    Q_OBJECT
public:
    explicit NotchPrimaryPillButton(QString title, std::optional<QString> trailingSymbol = std::nullopt,
                                    QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    QSizeF sizeFor(QSizeF content) const override { return NotchPrimaryPillStyle::sizeFor(content); }
    void paintButton(QPainter& painter, const QRectF& bounds) const override;
    bool hitButton(const QPoint& pos) const override;

private:
    QSizeF contentSize() const;
    std::optional<QString> trailingSymbol_;
};

} // namespace kv

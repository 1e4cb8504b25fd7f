#pragma once
// One chip of the History window's filter row: an optional glyph and a label on a rounded fill that
// shows whether the chip is the chosen filter. It has no hover or pressed look of its own; the
// whole rectangle takes the click.
#include "kit/Glyph.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace kv {

class FilterChip final : public QAbstractButton {
    Q_OBJECT
public:
    FilterChip(QString label, std::optional<Glyph> glyph, QColor iconColor, QColor selectedFill, QColor selectedText,
               bool selected, std::function<void()> action, QWidget* parent = nullptr);

    static constexpr qreal kHeight = 28;
    static constexpr qreal kPadding = 10;
    static constexpr qreal kGlyphSize = 11;
    static constexpr qreal kSpacing = 5;
    static constexpr qreal kCornerRadius = 8;

    const QString& label() const { return label_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    std::optional<Glyph> glyph_;
    QColor iconColor_;
    QColor selectedFill_;
    QColor selectedText_;
    bool selected_;
};

} // namespace kv

#pragma once
// The capsule look of the settings panel's secondary buttons, neutral or danger, with normal or
// compact room beside the label, hugging the label or filling the row. The danger look shows only
// while the pointer is over the button.
#include "kit/HoverButton.h"

#include <QColor>
#include <QFont>

namespace kv {

struct SettingsPillButtonStyle {
    enum class Tone { neutral, danger };

    Tone tone = Tone::neutral;
    bool compact = false;
    bool fullWidth = false;

    static constexpr qreal kMinHeight = 26;

    // Colours in one state.
    struct Look {
        QColor text;
        QColor fill;
        QColor border;
        bool operator==(const Look&) const = default;
    };
    Look look(bool hovered, bool pressed) const;

    static QFont font(); // caption, semibold
    static QColor lightRed(); // the text of a hovered danger pill
    qreal horizontalPadding() const { return compact ? 7 : 10; }
    // The pill around a label of `content` size (before any width a full-width layout adds).
    QSizeF sizeFor(QSizeF content) const;
    void paint(QPainter& painter, const QRectF& bounds, const ZfButtonLabel& label, bool hovered, bool pressed) const;
};

class SettingsPillButton : public HoverButton {
    Q_OBJECT
public:
    SettingsPillButton(ZfButtonLabel label, SettingsPillButtonStyle style, QWidget* parent = nullptr);
    const SettingsPillButtonStyle& buttonStyle() const { return style_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QSizeF sizeFor(QSizeF content) const override { return style_.sizeFor(content); }
    void paintButton(QPainter& painter, const QRectF& bounds) const override;

private:
    SettingsPillButtonStyle style_;
};

} // namespace kv

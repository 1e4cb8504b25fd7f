#pragma once
// Plain text that wraps onto further lines, its height following its width.
#include <QLabel>

namespace kv {

class WrappingText : public QLabel {
    Q_OBJECT
public:
    WrappingText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    // One line high at least: the height for the width given comes from the layout, so a scroll
    // area does not take the label's guess at a narrow width for its least height.
    QSize minimumSizeHint() const override;
};

} // namespace kv

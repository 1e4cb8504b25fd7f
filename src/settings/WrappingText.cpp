/*
 * Sets up a label that wraps plain text and grows taller as it gets narrower.
 */
#include "settings/WrappingText.h"

namespace kv {

WrappingText::WrappingText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(parent) {
    // Set before the text, so that tags in it show as typed.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Lets a layout squeeze the label to about eight characters, whatever its text.
QSize WrappingText::minimumSizeHint() const { return {fontMetrics().averageCharWidth() * 8, fontMetrics().height()}; }

} // namespace kv

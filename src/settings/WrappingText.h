#pragma once
// Plain text that wraps onto further lines, its height following its width.
#include <QLabel>

namespace kv {

class WrappingText : public QLabel {
    Q_OBJECT
public:
    WrappingText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
};

} // namespace kv

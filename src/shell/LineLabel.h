#pragma once
// One line of plain text, optionally led by a named symbol, drawn elided when narrower than its text.
// Text from outside is never read as markup.
#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

namespace kv {

class LineLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSymbolSpacing = 6;

    LineLabel(QString text, QFont font, QColor color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // A symbol before the text, at the text's size.
    void setSymbol(std::optional<QString> name);
    const std::optional<QString>& symbol() const { return symbol_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lead() const;

    QString text_;
    QFont font_;
    QColor color_;
    std::optional<QString> symbol_;
};

} // namespace kv

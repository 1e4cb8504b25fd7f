#pragma once
// A notice across the main panel's body: an info symbol and the notice's sentence, wrapped, in the
// attention colour on a faint attention-coloured rounded rectangle.
#include <QWidget>

class QLabel;

namespace kv {

class NoticeRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 9;
    static constexpr qreal kCornerRadius = 8;
    static constexpr int kSymbolSpacing = 6;

    explicit NoticeRow(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};

} // namespace kv

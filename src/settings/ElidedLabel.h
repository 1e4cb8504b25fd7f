#pragma once
// One line of plain text that gives up characters where it must (at the end or in the middle) rather
// than wrap. Text from outside, such as paths, is never read as markup.
#include <QColor>
#include <QFont>
#include <QWidget>

namespace kv {

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(QString text, QFont font, QColor color, Qt::TextElideMode mode = Qt::ElideRight,
                QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const QColor& color() const { return color_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    Qt::TextElideMode mode_;
};

} // namespace kv

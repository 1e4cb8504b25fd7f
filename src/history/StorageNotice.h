#pragma once
// The history store's notice about its storage, with a warning symbol, in the system's orange.
#include <QWidget>

namespace kv {

class StorageNotice final : public QWidget {
    Q_OBJECT
public:
    explicit StorageNotice(QWidget* parent = nullptr);

    static constexpr qreal kSymbolSize = 12;
    static constexpr qreal kSpacing = 6;
    // The system's orange under the dark appearance.
    static QColor color();

    const QString& text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace kv

#pragma once
// The History window's search field: a magnifying-glass symbol and a frameless line edit on a
// rounded tile, 28 high, taking the width it is given but never less than shows its placeholder.
#include <QWidget>

class QLineEdit;

namespace kv {

class SearchField final : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    static constexpr qreal kHeight = 28;
    static constexpr qreal kPadding = 10;
    static constexpr qreal kSpacing = 6;
    static constexpr qreal kSymbolSize = 11;
    static constexpr qreal kCornerRadius = 8;
    static inline const QString kPlaceholder = QStringLiteral("Find activity");
    // The line edit's own margin on each side of its text (Qt's, for a frameless field).
    static constexpr int kEditTextMargin = 2;

    QLineEdit* edit() const { return edit_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* edit_;
};

} // namespace kv

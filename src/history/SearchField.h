#pragma once
// The History window's search field: a magnifying-glass symbol and a frameless line edit on a
// rounded tile, 28 high, taking the width it is given but never less than shows its placeholder.
// While the line edit holds the keyboard focus the tile wears the kit's focus ring; its context menu
// (Undo, Redo, Cut, ...) is drawn like the window's other menus.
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

    // Whether the ring shows now.
    bool showsRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
};

} // namespace kv

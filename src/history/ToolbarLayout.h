#pragma once
// The History toolbar's layout: the search field, then the filter chips. When all fit on one line
// the field takes the width the chips leave; when the field would drop below its least width (the
// width that shows its placeholder) it takes the whole first line and the chips go below it,
// wrapping onto further lines as the width asks.
#include <QLayout>
#include <QList>

namespace kv {

class ToolbarLayout final : public QLayout {
public:
    static constexpr int kSpacing = 6;

    explicit ToolbarLayout(QWidget* parent = nullptr);
    ~ToolbarLayout() override;

    // The first item added is the field; the chips follow in order.
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // How many lines the toolbar takes at `width`.
    int lineCount(int width) const;

private:
    // Lays the items out in `rect` (or only measures when `apply` is false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};

} // namespace kv

#pragma once
// The inspector's tables: rows in model order, no row selection, no sorting, no grid of its own;
// cells of selectable columns open a read-only field, on a click, so their text can be selected and
// copied. Columns take the width their content needs within the table, the user may resize them, and
// one column (the widest kind of content, a path or an address) gets what is left. The keyboard
// moves by row (the arrows, Page Up/Down, Home/End) and Tab leaves the table, also from a cell's
// field. A clicked cell shows no focus box; the current row shows the kit's focus ring only while
// the keyboard brought it there.
#include <QTableView>

#include <vector>

namespace kv {

class InspectorTableModel;

class InspectorTableView final : public QTableView {
    Q_OBJECT
public:
    explicit InspectorTableView(InspectorTableModel* model, QWidget* parent = nullptr);

    // A column of exactly `width`; the user cannot resize it.
    void setFixedColumn(int column, int width);
    // A column sized to its content between `least` and `most`, never narrower than `ideal` unless
    // the table is too narrow.
    void setColumnRange(int column, int least, int ideal, int most);
    // A column whose text should show whole (an address): it gives way only after the others.
    void keepWhole(int column);
    // The column that takes the width the others leave (at least its least width).
    void setRestColumn(int column);
    // Sizes the columns again: each to its content (header and visible rows) within its range,
    // then the rest column to what is left; where the content is wider than the table, the widest
    // columns give way first.
    void fitColumns();
    // Whether the current row shows the keyboard focus now.
    bool showsRowFocus() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    struct Range {
        int least = 40;
        int ideal = 40;
        int most = 100000;
        bool fixed = false;
        bool whole = false;
    };
    void sectionResized(int column, int oldWidth, int newWidth);
    int contentWidth(int column) const;

    std::vector<Range> ranges_;
    int rest_ = -1;
    bool fitting_ = false;
    bool keyboardRow_ = false; // the current row was last reached by keyboard
    bool userSized_ = false; // the user has dragged a column: keep the widths, only refill the rest
};

} // namespace kv

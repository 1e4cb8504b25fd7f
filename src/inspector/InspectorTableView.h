#pragma once
// The inspector's tables: rows in model order, no row selection, no sorting, no grid of its own;
// cells of selectable columns open a read-only field so their text can be selected and copied.
#include <QTableView>

namespace kv {

class InspectorTableModel;

class InspectorTableView final : public QTableView {
    Q_OBJECT
public:
    explicit InspectorTableView(InspectorTableModel* model, QWidget* parent = nullptr);

    void setFixedColumn(int column, int width);
    // The remaining columns share what is left.
    void setFlexibleColumn(int column);
};

} // namespace kv

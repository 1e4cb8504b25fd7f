#include "inspector/InspectorTableView.h"

#include "inspector/InspectorTableModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace kv {

namespace {

// Opens a read-only line for a selectable cell: its text can be selected, never changed.
class ReadOnlyCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* line = new QLineEdit(parent);
        line->setReadOnly(true);
        line->setFrame(false);
        const QVariant font = index.data(Qt::FontRole);
        if (font.isValid()) line->setFont(font.value<QFont>());
        return line;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

} // namespace

InspectorTableView::InspectorTableView(InspectorTableModel* model, QWidget* parent) : QTableView(parent) {
    setModel(model);
    setItemDelegate(new ReadOnlyCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSortingEnabled(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(40);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < model->columnCount(); ++c) setFlexibleColumn(c);
}

void InspectorTableView::setFixedColumn(int column, int width) {
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    setColumnWidth(column, width);
}

void InspectorTableView::setFlexibleColumn(int column) {
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

} // namespace kv

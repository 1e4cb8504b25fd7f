/*
 * Serves a table's cells from rows of text that setRows replaces as a whole. Display and edit
 * roles give the text itself; tooltip, font and alignment follow the settings of the cell's
 * column.
 */
#include "inspector/InspectorTableModel.h"

#include "records/PlainToolTip.h"

namespace kv {

InspectorTableModel::InspectorTableModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void InspectorTableModel::setRows(std::vector<QStringList> rows) {
    // rows_ may change only between these two calls: the reset makes attached views forget their
    // old indexes and read everything again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// A valid parent is a cell, and cells in a flat table have no children.
int InspectorTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int InspectorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant InspectorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Column& column = columns_[index.column()];
    // A row with fewer cells than columns gives an empty text here instead of reading past its
    // end.
    const QString& text = rows_[index.row()].value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::ToolTipRole:
        return column.toolTip ? QVariant(plainToolTip(text)) : QVariant();
    case Qt::FontRole:
        return column.font ? QVariant(*column.font) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

QVariant InspectorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags InspectorTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Editable only lets the view open its editor on the cell; the model does not implement
    // setData, so the text stays as it is.
    if (columns_[index.column()].selectable) f |= Qt::ItemIsEditable;
    return f;
}

} // namespace kv

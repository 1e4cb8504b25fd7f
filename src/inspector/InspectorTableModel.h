#pragma once
// The rows of an inspector table as text: fixed columns, read-only cells, some of them selectable as
// text (they open a read-only editor) and some carrying their text as a tooltip.
#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv {

class InspectorTableModel final : public QAbstractTableModel {
public:
    struct Column {
        Column(QString title, bool selectable = false, bool toolTip = false, std::optional<QFont> font = {})
            : title(std::move(title)), selectable(selectable), toolTip(toolTip), font(std::move(font)) {}

        QString title;
        bool selectable = false;         // the text can be selected and copied
        bool toolTip = false;            // the cell's text is also its tooltip
        std::optional<QFont> font;       // else the table's own
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit InspectorTableModel(std::vector<Column> columns, QObject* parent = nullptr);

    void setRows(std::vector<QStringList> rows);
    const std::vector<QStringList>& rows() const { return rows_; }
    const std::vector<Column>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Column> columns_;
    std::vector<QStringList> rows_;
};

} // namespace kv

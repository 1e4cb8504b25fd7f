#include "inspector/InspectorTableView.h"

#include "inspector/InspectorTableModel.h"

#include "kit/FocusRing.h"
#include "kit/Theme.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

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

    // Qt's own focus box is never drawn: the table keeps no selection, and a click is no reason to
    // mark a cell. The keyboard's current row gets the kit's ring instead (InspectorTableView).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

InspectorTableView::InspectorTableView(InspectorTableModel* model, QWidget* parent) : QTableView(parent) {
    setModel(model);
    setItemDelegate(new ReadOnlyCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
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
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ranges_.resize(static_cast<std::size_t>(model->columnCount()));
    rest_ = model->columnCount() - 1;
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &InspectorTableView::sectionResized);
    connect(model, &QAbstractItemModel::modelReset, this, &InspectorTableView::fitColumns);
    // An empty table is no Tab stop: there would be no row to show the focus on. (A click still
    // focuses it, which also keeps its place in the window's Tab order.)
    const auto takeFocusWithRows = [this] { setFocusPolicy(this->model()->rowCount() > 0 ? Qt::StrongFocus : Qt::ClickFocus); };
    connect(model, &QAbstractItemModel::modelReset, this, takeFocusWithRows);
    takeFocusWithRows();
}

bool InspectorTableView::showsRowFocus() const { return keyboardRow_ && hasFocus() && currentIndex().isValid(); }

void InspectorTableView::focusInEvent(QFocusEvent* event) {
    if (const std::optional<bool> keyboard = FocusRing::byKeyboard(event->reason())) keyboardRow_ = *keyboard;
    QTableView::focusInEvent(event);
}

void InspectorTableView::mousePressEvent(QMouseEvent* event) {
    keyboardRow_ = false;
    QTableView::mousePressEvent(event);
    viewport()->update();
}

void InspectorTableView::keyPressEvent(QKeyEvent* event) {
    keyboardRow_ = true;
    QTableView::keyPressEvent(event);
    viewport()->update();
}

QModelIndex InspectorTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model()->rowCount();
    if (rows == 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (action) {
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MoveLeft:
    case MoveRight: row = std::max(current, 0); break;
    default: row = QTableView::moveCursor(action, modifiers).row(); break;
    }
    // The keyboard's place is a whole row, kept on its first cell: moving never opens a cell's field.
    return model()->index(row < 0 ? 0 : row, 0);
}

void InspectorTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool onward = hint == QAbstractItemDelegate::EditNextItem;
    const bool back = hint == QAbstractItemDelegate::EditPreviousItem;
    if (!onward && !back) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab or Backtab in a cell's field leaves the table, as from the table itself.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(onward);
}

void InspectorTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!showsRowFocus()) return;
    const int row = currentIndex().row();
    QRect line;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c)) line |= visualRect(model()->index(row, c));
    if (line.isEmpty()) return;
    const QRectF ring = QRectF(line).adjusted(1, 1, -1, -1);
    QPainter painter(viewport());
    FocusRing::draw(painter, ring, ring, 4, Theme::inspectorTint().current());
}

void InspectorTableView::setFixedColumn(int column, int width) {
    ranges_.at(static_cast<std::size_t>(column)) = {width, width, width, true, false};
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    fitColumns();
}

void InspectorTableView::setColumnRange(int column, int least, int ideal, int most) {
    Range& r = ranges_.at(static_cast<std::size_t>(column));
    r.least = least;
    r.ideal = ideal;
    r.most = most;
    fitColumns();
}

void InspectorTableView::keepWhole(int column) {
    ranges_.at(static_cast<std::size_t>(column)).whole = true;
    fitColumns();
}

void InspectorTableView::setRestColumn(int column) {
    rest_ = column;
    fitColumns();
}

int InspectorTableView::contentWidth(int column) const {
    // The header's hint includes its margins; a cell's hint only the text, so the delegate's margins
    // (and a few points so the text never touches the next column) are added.
    const int cells = model()->rowCount() > 0 ? sizeHintForColumn(column) + 8 : 0;
    return std::max(horizontalHeader()->sectionSizeHint(column), cells);
}

void InspectorTableView::fitColumns() {
    const int columns = static_cast<int>(ranges_.size());
    if (columns == 0) return;
    const int available = viewport()->width();
    std::vector<int> widths(ranges_.size());
    if (userSized_) {
        for (int c = 0; c < columns; ++c) widths[c] = columnWidth(c);
    } else {
        for (int c = 0; c < columns; ++c) {
            const Range& r = ranges_[c];
            widths[c] = std::clamp(std::max(contentWidth(c), r.ideal), r.least, r.most);
        }
        // Too wide: the widest resizable columns give way, never below their least width, until the
        // content fits or nothing can give.
        auto total = [&] {
            int sum = 0;
            for (int w : widths) sum += w;
            return sum;
        };
        // The other columns first give way down to a short readable width, then the columns kept
        // whole down to their least, then the others down to theirs.
        std::vector<int> readable(ranges_.size());
        for (int c = 0; c < columns; ++c) readable[c] = std::max(ranges_[c].least, std::min(widths[c], 100));
        const std::pair<bool, bool> passes[] = {{false, true}, {true, false}, {false, false}};
        for (const auto& [whole, readableFloor] : passes) {
            auto floor = [&](int c) { return readableFloor ? readable[c] : ranges_[c].least; };
            while (total() > available) {
                int widest = -1;
                for (int c = 0; c < columns; ++c)
                    if (!ranges_[c].fixed && ranges_[c].whole == whole && widths[c] > floor(c) &&
                        (widest < 0 || widths[c] > widths[widest]))
                        widest = c;
                if (widest < 0) break;
                // Down to the next-widest such column (or the floor), one point at a time between
                // equally wide ones, so they share the loss.
                int next = floor(widest);
                for (int c = 0; c < columns; ++c)
                    if (c != widest && !ranges_[c].fixed && ranges_[c].whole == whole && widths[c] <= widths[widest])
                        next = std::max(next, widths[c]);
                widths[widest] -= std::min(total() - available, std::max(1, widths[widest] - next));
            }
        }
    }
    if (rest_ >= 0 && rest_ < columns) {
        int others = 0;
        for (int c = 0; c < columns; ++c)
            if (c != rest_) others += widths[c];
        widths[rest_] = std::max(ranges_[rest_].least, available - others);
    }
    fitting_ = true;
    for (int c = 0; c < columns; ++c) setColumnWidth(c, widths[c]);
    fitting_ = false;
}

void InspectorTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void InspectorTableView::sectionResized(int column, int, int newWidth) {
    if (fitting_) return;
    userSized_ = true;
    const Range& r = ranges_.at(static_cast<std::size_t>(column));
    if (newWidth < r.least || newWidth > r.most) {
        fitting_ = true;
        setColumnWidth(column, std::clamp(newWidth, r.least, r.most));
        fitting_ = false;
    }
    if (column != rest_) fitColumns();
}

} // namespace kv

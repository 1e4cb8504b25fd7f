#pragma once
// What a screen reader reads of the History window's day list: a list whose children are its items,
// day headers as headings and event rows as list items named by the row's display name and described
// by its details (the model's accessible text and description roles), the current row focused.
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

namespace kv {

class HistoryListView;

class HistoryListAccessible final : public QAccessibleWidget {
public:
    explicit HistoryListAccessible(HistoryListView* list);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // Makes the list's items known to the accessibility layer (once per process).
    static void install();

private:
    HistoryListView* list() const;
};

// One item of the list, by its row.
class HistoryItemAccessible final : public QAccessibleInterface {
public:
    HistoryItemAccessible(HistoryListView* list, int row);

    int row() const { return row_; }
    const HistoryListView* list() const { return list_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    bool isHeader() const;

    QPointer<HistoryListView> list_;
    int row_;
};

} // namespace kv

#pragma once
// The card listing the muted applications, shown only while at least one is muted: the header with
// the count and the hint, and a chip per app in code-point order of the identifiers, in as many
// columns of at least 150 as fit. A chip's click unmutes its app through the store.
// Holds `MutedAppsCard` and `ChipGrid`, the columns its chips sit in.
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

namespace kv {

class CapsuleLabel;
class EventStore;
class MutedAppChip;

// Places chips in equal columns at least `kMinWidth` wide, `kGap` apart both ways.
class ChipGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 150;
    static constexpr int kGap = 6;

    explicit ChipGrid(QWidget* parent = nullptr);
    // Shows these widgets in this order (they become children); others are left to the caller.
    void setItems(QList<QWidget*> items);
    const QList<QWidget*>& items() const { return items_; }
    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int rowHeight() const;

    QList<QWidget*> items_;
};

class MutedAppsCard : public QWidget {
    Q_OBJECT
public:
    explicit MutedAppsCard(EventStore& store, QWidget* parent = nullptr);

    // The identifiers shown, in order.
    QStringList shownIDs() const;
    QString countText() const;
    MutedAppChip* chip(const QString& bundleID) const { return chips_.value(bundleID); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(const QSet<QString>& trusted);

    EventStore& store_;
    CapsuleLabel* count_;
    ChipGrid* grid_;
    QHash<QString, MutedAppChip*> chips_;
};

} // namespace kv

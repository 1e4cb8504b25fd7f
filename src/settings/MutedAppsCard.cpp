/*
 * Shows a chip for each ID in the store's trusted set, in a grid of equal columns. The store owns
 * the set: a click on a chip only asks it to unmute, and the chip goes when trustedChanged leads
 * to refresh(). That method reuses the chips of IDs that stay, creates and retires the others, and
 * hands the sorted list to the grid, which places them by its own width.
 */
#include "settings/MutedAppsCard.h"

#include "core/EventStore.h"
#include "kit/ColorMath.h"
#include "kit/Theme.h"
#include "records/CodePointOrder.h"
#include "settings/CapsuleLabel.h"
#include "settings/MutedAppChip.h"
#include "settings/SettingsSurface.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

ChipGrid::ChipGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The number of columns, and with it the height, depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipGrid::setItems(QList<QWidget*> items) {
    items_ = std::move(items);
    // Widgets dropped from the list are neither hidden nor deleted here; the caller sees to that.
    for (QWidget* w : items_) {
        w->setParent(this);
        w->show();
    }
    // The grid's own size may stay the same, and then no resize event would place the new items.
    place();
    updateGeometry();
}

// n columns need n * kMinWidth + (n - 1) * kGap; adding one kGap to the width makes this a plain
// division. A width of 2 * kMinWidth + kGap gives 2, one pixel less gives 1.
int ChipGrid::columnsFor(int width) { return std::max(1, (width + kGap) / (kMinWidth + kGap)); }

int ChipGrid::rowHeight() const {
    int h = 0;
    for (const QWidget* w : items_) h = std::max(h, w->sizeHint().height());
    return h;
}

int ChipGrid::heightForWidth(int width) const {
    if (items_.isEmpty()) return 0;
    // Rounds up: 7 items in 3 columns make (7 + 3 - 1) / 3 = 3 rows.
    const int rows = (int(items_.size()) + columnsFor(width) - 1) / columnsFor(width);
    return rows * rowHeight() + (rows - 1) * kGap;
}

QSize ChipGrid::sizeHint() const { return {kMinWidth, heightForWidth(kMinWidth)}; }
QSize ChipGrid::minimumSizeHint() const { return {kMinWidth, 0}; }

void ChipGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ChipGrid::place() {
    const int columns = columnsFor(width());
    // Integer division: pixels left over stay free at the right edge.
    const int cell = std::max(0, (width() - (columns - 1) * kGap) / columns);
    const int h = rowHeight();
    for (int i = 0; i < items_.size(); ++i) {
        const int r = i / columns, c = i % columns;
        items_[i]->setGeometry(c * (cell + kGap), r * (h + kGap), cell, h);
    }
}

MutedAppsCard::MutedAppsCard(EventStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new TextLabel(QStringLiteral("Muted apps"), Theme::labelStrong(), Theme::textPrimary(), this);
    title->setLead({QStringLiteral("bell.slash"), 12, QFont::Normal, Theme::textPrimary(), 6});
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(title);
    count_ = new CapsuleLabel(QString(), Theme::monospaced(Theme::microStrong()), Theme::textSecondary(),
                              withAlpha(Qt::white, 0.08), 6, 2, this);
    header->addWidget(count_);
    header->addStretch(1);
    auto* hint = new TextLabel(QStringLiteral("Click to unmute"), Theme::micro(), Theme::textSecondary(), this);
    hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(hint);
    column->addLayout(header);
    grid_ = new ChipGrid(this);
    column->addWidget(grid_);
    connect(&store, &EventStore::trustedChanged, this, &MutedAppsCard::refresh);
    // The signal reports later changes only, so the current set is shown here.
    refresh(store.trusted());
}

QStringList MutedAppsCard::shownIDs() const {
    QStringList ids;
    // The cast holds because refresh() puts nothing but MutedAppChip in the grid.
    for (const QWidget* w : grid_->items()) ids << static_cast<const MutedAppChip*>(w)->bundleID();
    return ids;
}

QString MutedAppsCard::countText() const { return count_->text(); }

void MutedAppsCard::refresh(const QSet<QString>& trusted) {
    QStringList ids(trusted.begin(), trusted.end());
    // A QSet has no fixed order; sorting keeps chips from jumping about between refreshes.
    std::sort(ids.begin(), ids.end(), codePointLess);
    QHash<QString, MutedAppChip*> kept;
    QList<QWidget*> items;
    for (const QString& id : ids) {
        // Taking a chip out leaves in chips_ only those to retire. With a and b shown and b and c
        // now trusted, b is reused, c is created and a remains.
        MutedAppChip* chip = chips_.take(id);
        if (!chip) {
            // Captures the store, not the card: the chip goes away with the card.
            EventStore* store = &store_;
            chip = new MutedAppChip(id, [store, id] { store->unmute(id); }, grid_);
        }
        kept.insert(id, chip);
        items << chip;
    }
    // Chips of apps no longer muted; deleted later, as one of them may be running its click.
    for (MutedAppChip* gone : std::as_const(chips_)) {
        gone->hide();
        gone->deleteLater();
    }
    chips_ = std::move(kept);
    // Replaces the grid's list before the deferred deletions run, so it keeps no pointer to a
    // deleted chip.
    grid_->setItems(items);
    count_->setText(QString::number(ids.size()));
    setVisible(!ids.isEmpty());
}

void MutedAppsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SettingsCardLook::paint(painter, rect());
}

} // namespace kv

/*
 * Lays out a header with a History button above a list of event rows, and a text that takes the
 * list's place when there is nothing to show. refresh() asks RecentActivity for the events to list
 * and matches them to the present rows by event id, so that unchanged events keep their widgets.
 * rows_ finds a row by id, while the list_ layout holds the visible order.
 */
#include "shell/RecentActivitySection.h"

#include "kit/ActivityRows.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "shell/NotchPrimaryPillStyle.h"
#include "shell/RecentActivity.h"
#include "shell/WidgetDisposal.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {
namespace {

// Expects an event that RecentActivity::shows accepts: whatever is not a capture file is then a
// sensor session that has ended.
EventRow* rowFor(const WatchEvent& e) {
    if (e.isCaptureFile()) return new DeviceEventRow(e);
    return new RecentRow(e);
}

} // namespace

RecentActivitySection::RecentActivitySection(std::function<void()> openHistory, QWidget* parent)
    : QWidget(parent), list_(new QVBoxLayout), empty_(new QWidget),
      history_(new NotchPrimaryPillButton(QStringLiteral("History"), QStringLiteral("arrow.up.right"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    auto* header = new QHBoxLayout;
    auto* title = new TextLabel(QStringLiteral("Recent activity"), Theme::sectionTitle(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
    title->setAccessibleDescription(QStringLiteral("Header"));
    header->addWidget(title, 1);
    header->addWidget(history_);
    connect(history_, &QAbstractButton::clicked, this, [open = std::move(openHistory)] {
        if (open) open();
    });
    column->addLayout(header);

    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(kSpacing);
    column->addLayout(list_);

    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(0, kEmptyPadding, 0, kEmptyPadding);
    auto* emptyText = new TextLabel(RecentActivity::kEmptyText, Theme::label(), Theme::textSecondary(), TextLabel::Squeeze::ToLead);
    emptyText->setSymbol(QStringLiteral("clock"));
    emptyLayout->addWidget(emptyText);
    column->addWidget(empty_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<EventRow*> RecentActivitySection::rows() const {
    QList<EventRow*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* r = qobject_cast<EventRow*>(list_->itemAt(i)->widget())) out.append(r);
    return out;
}

// Asks isHidden rather than isVisible, so the answer is right even while the section or its panel
// is not on screen.
bool RecentActivitySection::showsEmptyText() const { return !empty_->isHidden(); }

void RecentActivitySection::refresh(const QList<WatchEvent>& history) {
    const std::vector<const WatchEvent*> picked = RecentActivity::pick(history);
    QHash<QUuid, EventRow*> kept;
    for (const WatchEvent* e : picked) {
        // Taking the row out of rows_ means that whatever remains there after the loop belongs to
        // events no longer listed.
        EventRow* r = rows_.take(e->id);
        // A row holds its event's values: one whose event changed is made again.
        if (r && !(r->event() == *e)) {
            discardWidget(r, list_);
            r = nullptr;
        }
        if (!r) r = rowFor(*e);
        kept.insert(e->id, r);
    }
    for (EventRow* gone : std::as_const(rows_)) discardWidget(gone, list_);
    rows_ = kept;
    for (int i = 0; i < int(picked.size()); ++i) {
        EventRow* r = rows_.value(picked[std::size_t(i)]->id);
        // Removing and inserting each row at its index puts the layout in the picked order. With
        // rows A, B, C and a new event D, the pick is D, A, B: C has been discarded, D goes to 0,
        // A to 1 and B to 2. For a row just made, the removal does nothing.
        list_->removeWidget(r);
        list_->insertWidget(i, r);
        r->show();
    }
    empty_->setVisible(picked.empty());
}

} // namespace kv

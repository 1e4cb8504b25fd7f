/*
 * Lists the apps in use as rows on a card, under a title and a count. Each new list is matched to
 * the existing rows by bundle ID: rows of missing apps go, the others are updated and put in the
 * list's order. A repeating timer moves the rows' time forward between lists, and runs only while
 * ticking is wanted and there are rows.
 */
#include "shell/LiveActivitySection.h"

#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "platform/Clock.h"
#include "shell/CardFrame.h"
#include "shell/LiveRow.h"
#include "shell/WidgetDisposal.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

LiveActivitySection::LiveActivitySection(AppModel& model, Clock& clock, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), model_(model), clock_(clock), scheduler_(scheduler), timer_(&scheduler),
      count_(new TextLabel(QString(), Theme::caption(), Theme::vellin(), TextLabel::Squeeze::ToLead)),
      card_(new CardFrame(0.06, 0.1, QMargins(), 0)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new TextLabel(QStringLiteral("Active now"), Theme::sectionTitle(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
    title->setAccessibleDescription(QStringLiteral("Header"));
    header->addWidget(title);
    header->addStretch(1);
    count_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(count_);
    column->addLayout(header);
    column->addWidget(card_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<LiveRow*> LiveActivitySection::rows() const {
    QList<LiveRow*> out;
    // Read from the layout because the hash that holds the rows has no order.
    for (int i = 0; i < card_->rows()->count(); ++i)
        if (auto* r = qobject_cast<LiveRow*>(card_->rows()->itemAt(i)->widget())) out.append(r);
    return out;
}

QString LiveActivitySection::countText() const { return count_->text(); }

void LiveActivitySection::dropRows() {
    // A row's own "Ask to Quit" press may be what led here.
    for (LiveRow* r : std::as_const(rows_)) discardWidget(r, card_->rows());
    rows_.clear();
}

void LiveActivitySection::setApps(const QList<AppModel::AppUse>& apps, bool ticking) {
    // Switching ticking on or off starts over with new rows, even for apps that stay.
    if (ticking != ticking_) {
        dropRows();
        ticking_ = ticking;
    }
    // Apps that left take their rows, and their answers, with them.
    QSet<QString> present;
    for (const AppModel::AppUse& a : apps) present.insert(a.bundleID);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        discardWidget(*it, card_->rows());
        // Erasing returns the next entry, so the loop advances only here or in the branch above.
        it = rows_.erase(it);
    }
    // Read once, so that all rows count from the same moment.
    const Date now = clock_.now();
    for (int i = 0; i < apps.size(); ++i) {
        const AppModel::AppUse& a = apps[i];
        LiveRow* r = rows_.value(a.bundleID);
        if (r) {
            r->setApp(a);
            r->setNow(now);
            // Taken out and put back at its index, which reorders without building new rows: with
            // rows A, B and the list B, A, the first pass lifts B to the front and the second
            // leaves A after it.
            card_->rows()->removeWidget(r);
        } else {
            // Built without a parent; inserting it into the card's layout below gives it one.
            r = new LiveRow(model_, a, now);
            rows_.insert(a.bundleID, r);
        }
        card_->rows()->insertWidget(i, r);
        r->show();
    }
    count_->setText(QString::number(apps.size()) + QStringLiteral(" active"));

    // A running timer is left alone, since restarting it on every new list would keep putting off
    // the next tick.
    const bool wantsTimer = ticking_ && !apps.isEmpty();
    if (wantsTimer && !timer_.isActive())
        timer_.reset(scheduler_.every(kTick, [this] { tick(); }, this));
    else if (!wantsTimer)
        timer_.cancel();
}

void LiveActivitySection::tick() {
    const Date now = clock_.now();
    // Only the time is passed on; rows are added and removed in setApps alone.
    for (LiveRow* r : std::as_const(rows_)) r->setNow(now);
}

} // namespace kv

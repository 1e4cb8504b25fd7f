/*
 * Shows the uses in progress as a stack of rows, with a button that counts those beyond the limit.
 * A reload reads the model, sorts by start, matches rows to uses by key and then lays everything
 * out by hand. The layout step fixes the widget's size and announces the new outline, so each
 * change to the rows or the button has to end there.
 */
#include "shell/FloatingPillView.h"

#include "kit/Theme.h"
#include "shell/OverlayButton.h"
#include "shell/OverlayCloseButton.h"
#include "shell/PillRow.h"

#include <QCursor>

#include <algorithm>

namespace kv {
namespace {

OverlayButtonLook moreLook() {
    OverlayButtonLook look;
    look.font = Theme::systemFont(12);
    look.height = 22;
    look.padding = 10;
    look.base = Theme::window();
    look.fill = 0.14;
    look.borderOpacity = 0.22;
    return look;
}

} // namespace

FloatingPillView::FloatingPillView(AppModel& model, const Clock& clock, Scheduler& scheduler, QWidget* parent)
    : OverlayContent(parent), model_(model), clock_(clock), scheduler_(scheduler) {
    reload();
}

QList<AppModel::ActiveUse> FloatingPillView::ordered(QList<AppModel::ActiveUse> uses) {
    // Uses with equal starts keep the model's order, so their rows don't swap places between
    // reloads.
    std::stable_sort(uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return uses;
}

QString FloatingPillView::moreTitle(qsizetype hidden) {
    return u'+' + QString::number(hidden) + QStringLiteral(" more active");
}

void FloatingPillView::reload() {
    const QList<AppModel::ActiveUse> uses = ordered(model_.visiblePillUses());
    order_ = keepByKey(
        byKey_, uses.first(std::min<qsizetype>(uses.size(), kMaxRows)), [](const AppModel::ActiveUse& u) { return u.id(); },
        [this](const AppModel::ActiveUse& u) { return new PillRow(model_, clock_, scheduler_, u, this); },
        [](PillRow* row, const AppModel::ActiveUse& u) {
            // An unchanged use leaves its row untouched.
            if (!(row->use() == u)) row->setUse(u);
        });

    // With six different uses, four get rows and the button reads "+2 more active".
    const qsizetype hidden = uses.size() - qsizetype(order_.size());
    // The button is replaced, not edited, when the count changes; the same count keeps the button
    // and its hover state.
    if (hidden > 0 && (!more_ || more_->text() != moreTitle(hidden))) {
        if (more_) letGo(more_);
        more_ = new OverlayButton(moreTitle(hidden), moreLook(), this);
        connect(more_, &QAbstractButton::clicked, this, [this] {
            // The callback may be unset, in which case a click does nothing.
            if (const auto fn = model_.openMain) fn();
        });
        more_->show();
    } else if (hidden <= 0 && more_) {
        letGo(more_);
        more_ = nullptr;
    }
    relayout();
}

void FloatingPillView::relayout() {
    int y = kTop;
    for (PillRow* row : order_) {
        row->move(kSide, y);
        y += row->height() + kSpacing;
    }
    // Centred across the full width, side margins included; y already holds the gap after the last
    // row.
    if (more_) more_->move((PillRow::kWidth + 2 * kSide - more_->width()) / 2, y);
    setFixedSize(sizeHint());
    update();
    // Sent after the rows have moved and the size is set, so listeners that ask for the pieces get
    // the new geometry.
    emit outlineChanged();
    if (isVisible()) recheckPointer(QCursor::pos());
}

void FloatingPillView::recheckPointer(QPoint global) {
    for (PillRow* row : order_) row->closeButton()->recheckHover(global);
}

QSize FloatingPillView::sizeHint() const {
    if (order_.empty()) return {0, 0};
    // Each row below adds a gap, one more than there are between rows, so one is taken off first:
    // two rows of height h give 2h + 23.
    int h = kTop + kBottom - kSpacing;
    for (const PillRow* row : order_) h += row->height() + kSpacing;
    if (more_) h += more_->height() + kSpacing;
    return {PillRow::kWidth + 2 * kSide, h};
}

std::vector<OverlayContent::Piece> FloatingPillView::pieces() const {
    std::vector<Piece> out;
    for (const PillRow* row : order_) out.push_back({row->geometry(), row->surface()});
    if (more_) out.push_back({more_->geometry(), OverlaySurface{Qt::transparent, more_->height() / 2.0}, false});
    return out;
}

} // namespace kv

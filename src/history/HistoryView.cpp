#include "history/HistoryView.h"

#include "core/EventStore.h"
#include "history/FilterChip.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryEmptyState.h"
#include "history/HistoryListView.h"
#include "history/HistoryRow.h"
#include "history/SavePanel.h"
#include "history/SearchField.h"
#include "history/SensorInk.h"
#include "history/StatRow.h"
#include "history/StatTile.h"
#include "history/StorageNotice.h"
#include "history/ToolbarLayout.h"
#include "kit/DarkPalette.h"
#include "kit/SlimScrollBar.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"
#include "platform/FileViewer.h"
#include "platform/FreedMemory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHideEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

QPalette HistoryView::darkPalette() { return kv::darkPalette(); }

HistoryView::HistoryView(AppModel& model, EventStore& store, AppSettings&, QWidget* parent, Ports ports)
    : QWidget(parent), appModel_(model), store_(store),
      savePanel_(ports.savePanel ? *ports.savePanel : SavePanel::system()),
      fileViewer_(ports.fileViewer ? *ports.fileViewer : FileViewer::system()),
      ctx_(ports.context ? *ports.context : Fmt::systemContext()),
      startTime_(Fmt::kSecondsPattern, ctx_.locale, ctx_.zone),
      fileDate_(HistoryRow::fileDatePattern(ctx_.locale), ctx_.locale, ctx_.zone),
      scheduler_(ports.scheduler ? *ports.scheduler : Scheduler::main()), searchSettle_(&scheduler_),
      searchSlice_(&scheduler_) {
    setPalette(darkPalette());
    setAutoFillBackground(true);
    setMinimumSize(kMinimumSize);
    resize(kIdealSize);

    // The list reaches into the right padding, where its slim scroll bar lies; its rows and
    // everything above it keep the padding.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, 0, kPadding);
    column->setSpacing(kSpacing);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(0, 0, kPadding, 0);
    head->setSpacing(kSpacing);
    column->addLayout(head);

    auto* titleBar = new QWidget(this);
    buildTitleBar(titleBar);
    head->addWidget(titleBar);

    notice_ = new StorageNotice(this);
    head->addWidget(notice_);

    auto* toolbar = new QWidget(this);
    buildToolbar(toolbar);
    head->addWidget(toolbar);

    tileRow_ = new QWidget(this);
    auto* tiles = new QHBoxLayout(tileRow_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(kTileSpacing);
    for (Sensor s : kAllSensors) {
        auto* tile = new StatTile(s, 0, 0, tileRow_);
        tiles_.append(tile);
        tiles->addWidget(tile, 1, Qt::AlignVCenter);
    }
    head->addWidget(tileRow_);
    statRow_ = new StatRow({}, this);
    head->addWidget(statRow_);

    body_ = new QStackedWidget(this);
    model_ = new HistoryListModel(ctx_, this);
    list_ = new HistoryListView(body_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SlimScrollBar::apply(list_->verticalScrollBar());
    list_->setMouseTracking(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->viewport()->setAutoFillBackground(false);
    list_->setListModel(model_);
    HistoryRow::Context rowCtx;
    rowCtx.trusted = &store_.trusted();
    rowCtx.startTime = &startTime_;
    rowCtx.fileDate = &fileDate_;
    model_->setRowContext(rowCtx);
    delegate_ = new HistoryDelegate(*model_, rowCtx, list_, kPadding);
    list_->setItemDelegate(delegate_);
    connect(list_, &QWidget::customContextMenuRequested, this, &HistoryView::showMenu);
    connect(list_, &HistoryListView::rowMenuRequested, this, &HistoryView::showMenuOfCurrent);
    empty_ = new HistoryEmptyState(body_);
    empty_->setContentsMargins(0, 0, kPadding, 0);
    body_->addWidget(list_);
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    connect(&store_, &EventStore::eventsEdited, this, &HistoryView::eventsEdited);
    connect(&store_, &EventStore::storageNoticeChanged, this, [this](const std::optional<QString>& notice) {
        if (notice) notice_->setText(*notice);
        notice_->setVisible(notice.has_value());
    });
    if (const auto& notice = store_.storageNotice()) notice_->setText(*notice);
    notice_->setVisible(store_.storageNotice().has_value());
    // The Muted badges and menu wording follow the set at once; the list itself is unchanged.
    connect(&store_, &EventStore::trustedChanged, this, [this] { list_->viewport()->update(); });
    rebuild();
}

HistoryView::~HistoryView() = default;

void HistoryView::buildTitleBar(QWidget* bar) {
    bar->setFixedHeight(kTitleHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // The title starts at the content margin: the window's own buttons are in its decoration.
    auto* title = new QLabel(kTitle, bar);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::windowTitle());
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, Theme::textPrimary());
    title->setPalette(pal);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    exportButton_ = new ZfButton({QStringLiteral("Export CSV"), std::nullopt, QStringLiteral("square.and.arrow.up")},
                                 {ButtonTone::success, false}, bar);
    clearButton_ = new ZfButton({QStringLiteral("Clear"), std::nullopt, QStringLiteral("trash")}, {ButtonTone::danger, false}, bar);
    connect(exportButton_, &QAbstractButton::clicked, this, &HistoryView::exportCSV);
    connect(clearButton_, &QAbstractButton::clicked, this, &HistoryView::askToClear);
    row->addWidget(exportButton_, 0, Qt::AlignVCenter);
    row->addWidget(clearButton_, 0, Qt::AlignVCenter);
}

void HistoryView::buildToolbar(QWidget* bar) {
    // The chips wrap below the field before the field gets too narrow to show its placeholder.
    auto* row = new ToolbarLayout(bar);
    search_ = new SearchField(bar);
    connect(search_->edit(), &QLineEdit::textChanged, this, &HistoryView::setQuery);
    row->addWidget(search_);

    auto addChip = [&](const QString& label, std::optional<Glyph> glyph, QColor iconColor, QColor fill, QColor text,
                       HistoryFilter f) {
        auto* chip = new FilterChip(label, glyph, iconColor, fill, text, f == filter_, [this, f] { setFilter(f); }, bar);
        chips_.append(chip);
        chipFilters_.append(f);
        row->addWidget(chip);
        return chip;
    };
    addChip(QStringLiteral("All"), std::nullopt, Theme::textPrimary(), Theme::brandPrimary(), Theme::onWhite(),
            HistoryFilter::all());
    for (Sensor s : kAllSensors) {
        const SensorInk& ink = sensorInk(s);
        addChip(ink.shortName, ink.glyph, ink.color, ink.color, ink.ink, HistoryFilter::sensor(s));
    }
    addChip(QStringLiteral("Captures"), Glyph::screen, Theme::info(), Theme::brandPrimary(), Theme::onWhite(),
            HistoryFilter::screenshot())
        ->setToolTip(kCapturesHelp);
    addChip(QStringLiteral("Device"), Glyph::lid, Theme::textSecondary(), Theme::brandPrimary(), Theme::onWhite(),
            HistoryFilter::device());
}

QLineEdit* HistoryView::searchEdit() const { return search_->edit(); }

void HistoryView::setFilter(const HistoryFilter& filter) {
    if (filter == filter_) return;
    filter_ = filter;
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(chipFilters_[i] == filter_);
    rebuild();
}

void HistoryView::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    // The search, and then the list of what it found, are made between keys, a slice a turn, so
    // that no key waits on them; keys typed in quick succession show the list once, when typing
    // pauses.
    settled_ = false;
    startSearch();
    searchSettle_.after(kSearchSettle, [this] {
        settled_ = true;
        showWhenMade();
    }, this);
}

void HistoryView::showWhenMade() {
    if (!settled_ || !making_ || !making_->done() || searchSettle_.isActive()) return;
    showList(std::exchange(making_, std::nullopt).value());
}

void HistoryView::startSearch() {
    matcher_.start(store_.events(), filter_, HistoryQuery::normalisedQuery(query_));
    making_.reset();
    searchSlice_.after(Micros(0), [this] { searchOn(); }, this);
}

void HistoryView::searchOn() {
    // The search first, then the list of what it found, for as long as a turn may take.
    const Uptime until = ctx_.clock->uptime() + kTurnBudget;
    do {
        if (!matcher_.done()) matcher_.advance(kSearchSlice);
        else if (!making_) making_.emplace(store_.events(), matcher_.found(), ctx_.zone);
        else making_->advance(kListSlice);
    } while (!(making_ && making_->done()) && ctx_.clock->uptime() < until);
    if (!making_ || !making_->done()) {
        searchSlice_.after(Micros(0), [this] { searchOn(); }, this);
        return;
    }
    showWhenMade();
}

bool HistoryView::searchAfterChange(const EventsEdit& edit) {
    // The search follows the change and goes on where it was; one it cannot follow begins again.
    if (!matcher_.follow(edit)) {
        startSearch();
        return false;
    }
    if (!making_) return false;
    // The list being made, or made and waiting for the text to rest, points into the list as it was:
    // it is made again from what the search holds now. Before the text has rested, at the search's
    // pace; once it has, the result is due and is made and shown at once, so that changes coming
    // faster than lists are made never hold it back.
    making_.reset();
    if (settled_) {
        showList(HistoryListModel::Making(store_.events(), matcher_.found(), ctx_.zone));
        return true;
    }
    searchSlice_.after(Micros(0), [this] { searchOn(); }, this);
    return false;
}

void HistoryView::eventsEdited(const EventsEdit& edit) {
    // Apps may have come or gone with the change: their icons are looked up again.
    delegate_->forgetIcons();
    if (!isVisible()) {
        release();
        return;
    }
    if (!searchSlice_.isActive() && !searchSettle_.isActive())
        matcher_.forget();
    else if (searchAfterChange(edit))
        return; // the list shown is made from the list as it is now
    // The list follows the change row by row where it can; otherwise it is made again.
    if (stale_ || !model_->follow(edit)) {
        rebuild();
        return;
    }
    showStats(model_->stats());
    showBody();
}

void HistoryView::release() {
    if (stale_) return;
    kept_ = place();
    stale_ = true;
    searchSettle_.cancel();
    searchSlice_.cancel();
    matcher_.forget();
    making_.reset();
    model_->clear();
    returnFreedMemory();
}

void HistoryView::showEvent(QShowEvent* event) {
    if (stale_) rebuild();
    // Keys typed into a window just opened go to the search field, never to a button that the
    // space bar would press.
    if (!window()->focusWidget()) search_->edit()->setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void HistoryView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed (not just minimised): the list, which can hold a whole history, goes until the next show.
    if (!event->spontaneous()) release();
}

std::optional<HistoryView::Place> HistoryView::place() const {
    if (body_->currentWidget() != list_ || model_->rowCount() == 0) return std::nullopt;
    Place p;
    p.scroll = list_->verticalScrollBar()->value();
    const QModelIndex top = list_->indexAt(QPoint(1, 0));
    if (top.isValid()) {
        p.top = model_->key(top.row());
        p.topOffset = list_->visualRect(top).top();
    }
    return p;
}

void HistoryView::rebuild() {
    // The rest of a search under way, or the whole search for a new chip or store.
    matcher_.start(store_.events(), filter_, HistoryQuery::normalisedQuery(query_));
    matcher_.advance(store_.events().size());
    showList(HistoryListModel::Making(store_.events(), matcher_.found(), ctx_.zone));
}

void HistoryView::showList(HistoryListModel::Making&& made) {
    searchSettle_.cancel();
    searchSlice_.cancel();
    making_.reset();
    // The same chip and search over a changed store keep the list where it stood; a new chip or
    // search shows its result from the top.
    auto shown = std::make_pair(filter_, HistoryQuery::normalisedQuery(query_));
    std::optional<Place> keep;
    if (shown_ && *shown_ == shown) keep = stale_ ? kept_ : place();
    shown_ = std::move(shown);
    stale_ = false;
    kept_.reset();

    model_->show(filter_, query_, std::move(made));
    showStats(model_->stats());
    showBody();
    if (model_->rowCount() == 0) return;
    list_->doItemsLayout();
    restore(keep);
}

void HistoryView::showBody() {
    if (model_->rowCount() > 0) {
        body_->setCurrentWidget(list_);
        return;
    }
    empty_->setText(store_.events().isEmpty() ? HistoryEmptyState::kNothingLogged : HistoryEmptyState::kNoMatches);
    body_->setCurrentWidget(empty_);
}

void HistoryView::restore(const std::optional<Place>& place) {
    QScrollBar* bar = list_->verticalScrollBar();
    if (!place) {
        bar->setValue(0);
        return;
    }
    if (place->top) {
        const int row = model_->rowOf(*place->top);
        if (row >= 0) {
            const int top = list_->visualRect(model_->index(row)).top() + bar->value();
            bar->setValue(top - place->topOffset);
            return;
        }
    }
    bar->setValue(place->scroll);
}

void HistoryView::showStats(const HistoryStats& stats) {
    if (const auto* totals = std::get_if<std::array<SensorTotal, 4>>(&stats)) {
        for (qsizetype i = 0; i < tiles_.size(); ++i) tiles_[i]->setValues((*totals)[std::size_t(i)].count, (*totals)[std::size_t(i)].total);
        statRow_->hide();
        tileRow_->show();
        return;
    }
    const SummaryRow& summary = std::get<SummaryRow>(stats);
    StatRow::Values v;
    v.label = summary.label;
    v.count = summary.count;
    v.total = summary.total;
    switch (summary.filter.kind()) {
    case HistoryFilter::Kind::sensor: {
        const SensorInk& ink = sensorInk(*summary.filter.sensor());
        v.glyph = ink.glyph;
        v.fill = ink.color;
        v.iconColor = ink.ink;
        break;
    }
    case HistoryFilter::Kind::device:
        v.glyph = Glyph::lid;
        v.fill = Theme::tileRaised();
        v.iconColor = Theme::textPrimary();
        break;
    case HistoryFilter::Kind::screenshot:
    case HistoryFilter::Kind::all:
        v.glyph = Glyph::screen;
        v.fill = Theme::info();
        v.iconColor = Theme::onInfo();
        break;
    }
    statRow_->setValues(std::move(v));
    tileRow_->hide();
    statRow_->show();
}

} // namespace kv

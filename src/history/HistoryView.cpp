#include "history/HistoryView.h"

#include "core/EventStore.h"
#include "history/FilterChip.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryEmptyState.h"
#include "history/HistoryRow.h"
#include "history/SavePanel.h"
#include "history/SearchField.h"
#include "history/SensorInk.h"
#include "history/StatRow.h"
#include "history/StatTile.h"
#include "history/StorageNotice.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"
#include "platform/FileViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

QPalette HistoryView::darkPalette() {
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, Theme::window());
        pal.setColor(group, QPalette::WindowText, Theme::textPrimary());
        pal.setColor(group, QPalette::Base, Theme::window());
        pal.setColor(group, QPalette::AlternateBase, Theme::tile());
        pal.setColor(group, QPalette::Text, Theme::textPrimary());
        pal.setColor(group, QPalette::PlaceholderText, Theme::textSecondary());
        pal.setColor(group, QPalette::Button, Theme::tile());
        pal.setColor(group, QPalette::ButtonText, Theme::textPrimary());
        pal.setColor(group, QPalette::BrightText, Theme::textPrimary());
        pal.setColor(group, QPalette::Light, Theme::appIcon());
        pal.setColor(group, QPalette::Midlight, Theme::tileRaised());
        pal.setColor(group, QPalette::Mid, Theme::tile());
        pal.setColor(group, QPalette::Dark, Theme::window().darker(130));
        pal.setColor(group, QPalette::Shadow, Qt::black);
        pal.setColor(group, QPalette::Highlight, Theme::brandPrimary());
        pal.setColor(group, QPalette::HighlightedText, Theme::onWhite());
        pal.setColor(group, QPalette::ToolTipBase, Theme::tileRaised());
        pal.setColor(group, QPalette::ToolTipText, Theme::textPrimary());
        pal.setColor(group, QPalette::Link, Theme::info());
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, Theme::textDisabled());
    return pal;
}

HistoryView::HistoryView(AppModel& model, EventStore& store, AppSettings&, QWidget* parent, Ports ports)
    : QWidget(parent), appModel_(model), store_(store),
      savePanel_(ports.savePanel ? *ports.savePanel : SavePanel::system()),
      fileViewer_(ports.fileViewer ? *ports.fileViewer : FileViewer::system()),
      ctx_(ports.context ? *ports.context : Fmt::systemContext()),
      startTime_(Fmt::kSecondsPattern, ctx_.locale, ctx_.zone),
      fileDate_(HistoryRow::kFileDatePattern, ctx_.locale, ctx_.zone) {
    setPalette(darkPalette());
    setAutoFillBackground(true);
    setMinimumSize(kMinimumSize);
    resize(kIdealSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* titleBar = new QWidget(this);
    buildTitleBar(titleBar);
    column->addWidget(titleBar);

    notice_ = new StorageNotice(this);
    column->addWidget(notice_);

    auto* toolbar = new QWidget(this);
    buildToolbar(toolbar);
    column->addWidget(toolbar);

    tileRow_ = new QWidget(this);
    auto* tiles = new QHBoxLayout(tileRow_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(kTileSpacing);
    for (Sensor s : kAllSensors) {
        auto* tile = new StatTile(s, 0, 0, tileRow_);
        tiles_.append(tile);
        tiles->addWidget(tile, 1, Qt::AlignVCenter);
    }
    column->addWidget(tileRow_);
    statRow_ = new StatRow({}, this);
    column->addWidget(statRow_);

    body_ = new QStackedWidget(this);
    model_ = new HistoryListModel(ctx_, this);
    list_ = new QListView(body_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setMouseTracking(false);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->viewport()->setAutoFillBackground(false);
    list_->setModel(model_);
    HistoryRow::Context rowCtx;
    rowCtx.trusted = &store_.trusted();
    rowCtx.startTime = &startTime_;
    rowCtx.fileDate = &fileDate_;
    delegate_ = new HistoryDelegate(*model_, rowCtx, list_);
    list_->setItemDelegate(delegate_);
    connect(list_, &QWidget::customContextMenuRequested, this, &HistoryView::showMenu);
    empty_ = new HistoryEmptyState(body_);
    body_->addWidget(list_);
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    connect(&store_, &EventStore::eventsChanged, this, [this] { rebuild(); });
    connect(&store_, &EventStore::storageNoticeChanged, this, [this] { rebuild(); });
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
    // The window's own buttons lie over this corner.
    row->addSpacerItem(new QSpacerItem(kTitleSpacer.width(), kTitleSpacer.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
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
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kToolbarSpacing);
    search_ = new SearchField(bar);
    connect(search_->edit(), &QLineEdit::textChanged, this, &HistoryView::setQuery);
    row->addWidget(search_, 1, Qt::AlignVCenter);

    auto addChip = [&](const QString& label, std::optional<Glyph> glyph, QColor iconColor, QColor fill, QColor text,
                       HistoryFilter f) {
        auto* chip = new FilterChip(label, glyph, iconColor, fill, text, f == filter_, [this, f] { setFilter(f); }, bar);
        chips_.append(chip);
        chipFilters_.append(f);
        row->addWidget(chip, 0, Qt::AlignVCenter);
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
    rebuild();
}

void HistoryView::rebuild() {
    // What is at the top of the list now, and where, so that it stays there.
    std::optional<HistoryListModel::Key> anchor;
    int anchorOffset = 0;
    if (body_->currentWidget() == list_ && model_->rowCount() > 0) {
        const QModelIndex top = list_->indexAt(QPoint(1, 0));
        if (top.isValid()) {
            anchor = model_->key(top.row());
            anchorOffset = list_->visualRect(top).top();
        }
    }
    const int oldScroll = list_->verticalScrollBar()->value();

    if (const auto& notice = store_.storageNotice()) notice_->setText(*notice);
    notice_->setVisible(store_.storageNotice().has_value());

    QList<WatchEvent> events = store_.events();
    const bool storeEmpty = events.isEmpty();
    const EventRefs refs = HistoryQuery::filtered(events, filter_, query_);
    showStats(HistoryQuery::stats(refs, filter_, ctx_));
    QList<DayGroup> groups = HistoryQuery::groups(refs, ctx_);
    const bool listed = !groups.isEmpty();
    delegate_->forgetIcons();
    model_->reset(std::move(events), std::move(groups));

    if (!listed) {
        empty_->setText(storeEmpty ? HistoryEmptyState::kNothingLogged : HistoryEmptyState::kNoMatches);
        body_->setCurrentWidget(empty_);
        return;
    }
    body_->setCurrentWidget(list_);
    list_->doItemsLayout();
    if (anchor) {
        const int row = model_->rowOf(*anchor);
        if (row >= 0) {
            const int top = list_->visualRect(model_->index(row)).top() + list_->verticalScrollBar()->value();
            list_->verticalScrollBar()->setValue(top - anchorOffset);
            return;
        }
    }
    list_->verticalScrollBar()->setValue(oldScroll);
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

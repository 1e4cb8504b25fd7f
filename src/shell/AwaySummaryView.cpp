/*
 * Shows a summary of one away period: a header, up to two sections of event rows and a dock with
 * two buttons. The constructor builds the fixed frame once, and refresh() fills in what varies.
 * Changes to the model's away events or duration, the frost setting or the viewport's measures
 * lead back to refresh(), which sets width and margins, rebuilds the sections and then fits the
 * body. Rows survive a rebuild through rows_, keyed by event id, while the cards around them are
 * replaced.
 */
#include "shell/AwaySummaryView.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "kit/ActivityRows.h"
#include "kit/DockButtons.h"
#include "kit/GlyphView.h"
#include "kit/NotchDockBar.h"
#include "kit/PanelEnvironment.h"
#include "kit/PanelViewport.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "shell/AwaySummary.h"
#include "shell/CardFrame.h"
#include "shell/FitOrScrollBody.h"
#include "shell/PanelMeasures.h"
#include "shell/WidgetDisposal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

namespace kv {
namespace {

// The moon on a brand-coloured circle.
class MoonBadge : public QWidget {
public:
    MoonBadge() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override { return {int(AwaySummaryView::kBadge), int(AwaySummaryView::kBadge)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0, 0, AwaySummaryView::kBadge, AwaySummaryView::kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::brandPrimary());
        p.drawEllipse(r);
        GlyphView{Glyph::moon, AwaySummaryView::kMoon}.paint(p, r, Theme::actionInk());
    }
};

// A section: its title, a card of at most `limit` rows and the count of the rest.
QWidget* section(const QString& title, const QList<WatchEvent>& events, int limit,
                 const std::function<EventRow*(const WatchEvent&)>& rowFor) {
    // rowFor is called only for the rows that fit, so no widget is made for the rest. With 9
    // events and a limit of 6, the card gets 6 rows and the line below reads "+ 3 more in
    // History".
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AwaySummaryView::kSectionSpacing);
    column->addWidget(new TextLabel(title, Theme::labelStrong(), Theme::textSecondary(), TextLabel::Squeeze::ToLead));
    auto* card = new CardFrame(0.06, 0.11, QMargins(10, 6, 10, 6), AwaySummaryView::kRowSpacing);
    // The template argument is spelled out because an int limit and a qsizetype size would not
    // deduce to one type.
    const qsizetype shown = std::min<qsizetype>(limit, events.size());
    for (qsizetype i = 0; i < shown; ++i) {
        EventRow* row = rowFor(events[i]);
        card->rows()->addWidget(row);
        // A reused row was hidden when it lost its parent in rebuildSections, and joining a layout
        // does not undo that.
        row->show();
    }
    column->addWidget(card);
    if (events.size() > limit)
        column->addWidget(new TextLabel(AwaySummary::more(events.size() - limit), Theme::caption(), Theme::textSecondary(), TextLabel::Squeeze::ToLead));
    return box;
}

} // namespace

AwaySummaryView::AwaySummaryView(const PanelEnvironment& env, QWidget* parent)
    : QWidget(parent), model_(env.model), settings_(env.settings), viewport_(env.viewport),
      content_(new QVBoxLayout), subtitle_(new TextLabel(QString(), Theme::caption(), Theme::textSecondary(), TextLabel::Squeeze::ToLead)),
      sections_(new QWidget), body_(new FitOrScrollBody(sections_)), dock_(new NotchDockBar(env.settings.frost(), 7, 7)),
      review_(new DockPillButton(ZfButtonLabel{QStringLiteral("Review History"), std::nullopt,
                                               QStringLiteral("clock.arrow.circlepath")},
                                 DockPillButtonStyle{false, true})),
      dismiss_(new DockPillButton(ZfButtonLabel{QStringLiteral("Dismiss"), std::nullopt, std::nullopt},
                                  DockPillButtonStyle{false, false})) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    content_->setSpacing(kSpacing);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new MoonBadge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = new TextLabel(QStringLiteral("While you were away"), Theme::sectionTitle(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
    title->setAccessibleDescription(QStringLiteral("Header"));
    titles->addWidget(title);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    content_->addLayout(header);
    auto* sectionsColumn = new QVBoxLayout(sections_);
    sectionsColumn->setContentsMargins(0, 0, 0, 0);
    sectionsColumn->setSpacing(kSectionsSpacing);
    content_->addWidget(body_);
    column->addLayout(content_);

    dock_->addWidget(review_);
    dock_->addWidget(dismiss_);
    column->addWidget(dock_, 0, Qt::AlignHCenter);

    // Both close the panel first; "Review History" then opens the History window.
    connect(review_, &QAbstractButton::clicked, this, [this] {
        if (model_.closeAway) model_.closeAway();
        if (model_.openHistory) model_.openHistory();
    });
    connect(dismiss_, &QAbstractButton::clicked, this, [this] {
        if (model_.closeAway) model_.closeAway();
    });

    auto again = [this] { refresh(); };
    connect(&model_, &AppModel::awayEventsChanged, this, again);
    connect(&model_, &AppModel::awayDurationChanged, this, again);
    connect(&settings_, &AppSettings::frostChanged, this, again);
    connect(&viewport_, &PanelViewport::maxWidthChanged, this, again);
    connect(&viewport_, &PanelViewport::maxHeightChanged, this, again);
    connect(&viewport_, &PanelViewport::topInsetChanged, this, again);
    // The first fill: until here the subtitle is blank and there are no sections.
    refresh();
}

QString AwaySummaryView::subtitle() const { return subtitle_->text(); }

void AwaySummaryView::rebuildSections() {
    QLayout* column = sections_->layout();
    // Rows are kept by event id while their event is unchanged; the sections around them are made again.
    QHash<QUuid, EventRow*> old = std::exchange(rows_, {});
    // Rows leave their cards before the layout is cleared. A widget deletes its children with it,
    // so a row still inside an old card could not be reused.
    for (EventRow* r : std::as_const(old)) r->setParent(nullptr);
    clearLayout(column);
    const auto rowFor = [this, &old](const WatchEvent& e) {
        // take() removes the row from `old`, so whatever is still there after both sections are
        // built has no place in the new view. It gives null for an event that had no row.
        EventRow* r = old.take(e.id);
        if (r && !(r->event() == e)) {
            discardWidget(r);
            r = nullptr;
        }
        // Captures and device events share the device row; sensor sessions take the recent row.
        if (!r) r = e.device ? static_cast<EventRow*>(new DeviceEventRow(e)) : new RecentRow(e);
        rows_.insert(e.id, r);
        return r;
    };
    const AwaySummary split = AwaySummary::split(model_.awayEvents());
    // An empty list gets no section at all, not a title over an empty card.
    if (!split.device.isEmpty())
        column->addWidget(section(QStringLiteral("Device activity"), split.device, AwaySummary::kDeviceRows, rowFor));
    if (!split.sensors.isEmpty())
        column->addWidget(section(QStringLiteral("Sensors"), split.sensors, AwaySummary::kSensorRows, rowFor));
    // Besides rows of events that are gone, this drops rows pushed past the limit: if a new device
    // event comes first in a list of six, the former sixth becomes the seventh and its row goes.
    for (EventRow* r : std::as_const(old)) discardWidget(r);
    // With no events the body is hidden, leaving the header and the dock.
    body_->setVisible(!split.device.isEmpty() || !split.sensors.isEmpty());
}

// Safe to repeat, since each value is set afresh from the model, settings and viewport. The order
// matters at the end: the body is refitted once the new rows and the new limit are both in place.
void AwaySummaryView::refresh() {
    // Rounds down so the panel is never wider than the measure allows. The small addend absorbs
    // floating-point error: 359.9999999999 gives 360, while 359.6 still gives 359.
    setFixedWidth(int(std::floor(AwayPanelMeasures::width(viewport_.maxWidth()) + 1e-9)));
    content_->setContentsMargins(kSidePadding, int(std::lround(viewport_.topInset())) + kTopPadding, kSidePadding,
                                 kBottomPadding);
    // Counts every event of the period, including those the section limits leave out, so the
    // number can exceed the rows on view.
    subtitle_->setText(AwaySummary::subtitle(model_.awayDuration(), model_.awayEvents().size()));
    rebuildSections();
    dock_->setFrost(settings_.frost());
    body_->setLimit(AwayPanelMeasures::maxBodyHeight(viewport_.maxHeight(), viewport_.topInset()));
    body_->refit();
    updateGeometry();
}

} // namespace kv

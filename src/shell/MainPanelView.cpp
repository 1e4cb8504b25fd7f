#include "shell/MainPanelView.h"

#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "kit/ColorMath.h"
#include "kit/GlassScrollBar.h"
#include "kit/GlassToggle.h"
#include "kit/KestravineMark.h"
#include "kit/Motion.h"
#include "kit/NotchDockBar.h"
#include "kit/PanelEnvironment.h"
#include "kit/PanelViewport.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "shell/FitOrScrollBody.h"
#include "shell/MonitorStatusLook.h"
#include "shell/NoticeRow.h"
#include "shell/PanelMeasures.h"
#include "shell/RecentActivitySection.h"
#include "shell/SensorActivitySection.h"
#include "shell/StatusPill.h"
#include "shell/UpdateBannerView.h"
#include "updater/UpdateManager.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace kv {
namespace {

// The hairline between the two sections of the wide layout.
class SectionRule : public QWidget {
public:
    SectionRule() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding); }
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), withAlpha(Qt::white, 0.11)); }
};

} // namespace

QFont MainPanelView::titleFont() {
    QFont f = Theme::systemFont(19, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.55);
    return f;
}

MainPanelView::MainPanelView(const PanelEnvironment& env, Clock* clock, Scheduler* scheduler, QWidget* parent)
    : QWidget(parent), model_(env.model), store_(env.store), settings_(env.settings), updates_(env.updates),
      viewport_(env.viewport), status_(new StatusPill), banner_(new UpdateBannerView(env.updates)),
      storageNotice_(new NoticeRow), statusNotice_(new NoticeRow),
      sensors_(new SensorActivitySection(env.model, clock ? *clock : *animationPorts().clock,
                                         scheduler ? *scheduler : *animationPorts().scheduler)),
      rule_(new SectionRule), recent_(new RecentActivitySection([&model = env.model] {
          if (model.openHistory) model.openHistory();
      })),
      sections_(new QBoxLayout(QBoxLayout::LeftToRight)), bodyContent_(new QWidget),
      body_(new FitOrScrollBody(bodyContent_)), dock_(new NotchDockBar(env.settings.frost(), 14, 7)),
      footer_(MainPanelFooter::make(env.model, env.settings)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the mark, the name and the status, 40 high.
    auto* header = new QWidget;
    header->setFixedHeight(int(MainPanelMeasures::kHeaderHeight));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kSidePadding, 0, kSidePadding, kHeaderBottom);
    headerRow->setSpacing(kHeaderSpacing);
    headerRow->addWidget(new KestravineMark(kMarkSize, &viewport_));
    auto* title = new TextLabel(QStringLiteral("Kestravine"), titleFont(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
    title->setAccessibleDescription(QStringLiteral("Header"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(status_);
    column->addWidget(header);

    // Body content.
    auto* stack = new QVBoxLayout(bodyContent_);
    stack->setContentsMargins(kSidePadding - GlassScrollBar::kSideInset, kBodyTop,
                              kSidePadding - GlassScrollBar::kSideInset, kBodyBottom);
    stack->setSpacing(kBodySpacing);
    stack->addWidget(banner_);
    stack->addWidget(storageNotice_);
    stack->addWidget(statusNotice_);
    sensors_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    recent_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->addWidget(sensors_, 1, Qt::AlignTop);
    sections_->addWidget(rule_);
    sections_->addWidget(recent_, 1, Qt::AlignTop);
    stack->addLayout(sections_);
    // Inset by the flares, so that a scroll bar lies on the glass; the content's padding makes up for it.
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(GlassScrollBar::kSideInset, 0, GlassScrollBar::kSideInset, 0);
    bodyRow->addWidget(body_);
    column->addLayout(bodyRow);

    for (QWidget* w : footer_.widgets()) dock_->addWidget(w);
    column->addWidget(dock_, 0, Qt::AlignHCenter);

    // Every change of a shared object renders the panel again.
    auto again = [this] { refresh(); };
    connect(&model_, &AppModel::monitorStatusChanged, this, again);
    connect(&model_, &AppModel::activeChanged, this, again);
    connect(&store_, &EventStore::eventsChanged, this, again);
    connect(&store_, &EventStore::storageNoticeChanged, this, again);
    connect(&settings_, &AppSettings::frostChanged, this, again);
    connect(&settings_, &AppSettings::awayModeChanged, this, again);
    connect(&updates_, &UpdateManager::stateChanged, this, again);
    connect(&updates_, &UpdateManager::dismissedVersionChanged, this, again);
    connect(&updates_, &UpdateManager::rolledBackVersionChanged, this, again);
    connect(&viewport_, &PanelViewport::maxWidthChanged, this, again);
    connect(&viewport_, &PanelViewport::maxHeightChanged, this, again);
    connect(&viewport_, &PanelViewport::topInsetChanged, this, again);
    connect(&viewport_, &PanelViewport::isVisibleChanged, this, again);
    refresh();
}

void MainPanelView::setWide(bool wide) {
    wide_ = wide;
    sections_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    sections_->setSpacing(wide ? kWideSpacing : kBodySpacing);
    rule_->setVisible(wide);
    sections_->setAlignment(sensors_, wide ? Qt::AlignTop : Qt::Alignment());
    sections_->setAlignment(recent_, wide ? Qt::AlignTop : Qt::Alignment());
}

void MainPanelView::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    const qreal maxWidth = viewport_.maxWidth();
    setFixedWidth(int(std::floor(MainPanelMeasures::width(maxWidth) + 1e-9)));
    layout()->setContentsMargins(0, int(std::lround(viewport_.topInset())), 0, 0);
    setWide(MainPanelMeasures::isWide(maxWidth));

    const MonitorStatusLook look = MonitorStatusLook::of(model_.monitorStatus());
    status_->setLook(look);
    banner_->refresh();
    storageNotice_->setVisible(store_.storageNotice().has_value());
    storageNotice_->setText(store_.storageNotice().value_or(QString()));
    statusNotice_->setVisible(look.detail.has_value());
    statusNotice_->setText(look.detail.value_or(QString()));
    sensors_->refresh(viewport_.isVisible());
    recent_->refresh(store_.events());

    dock_->setFrost(settings_.frost());
    footer_.awayToggle->sync();

    body_->setLimit(MainPanelMeasures::maxBodyHeight(viewport_.maxHeight(), viewport_.topInset()));
    body_->refit();
    updateGeometry();
    refreshing_ = false;
}

} // namespace kv

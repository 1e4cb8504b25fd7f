#include "settings/SettingsView.h"

#include "platform/PlatformWords.h"
#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "core/EventStore.h"
#include "kit/ColorMath.h"
#include "kit/DockButtons.h"
#include "kit/FocusOrder.h"
#include "kit/GlassToggle.h"
#include "kit/KestravineMark.h"
#include "kit/NotchDockBar.h"
#include "kit/GlassPanelController.h"
#include "kit/GlassScrollBar.h"
#include "kit/NotchShape.h"
#include "kit/PanelEnvironment.h"
#include "kit/PanelViewport.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "settings/AlertsTab.h"
#include "settings/AwayTab.h"
#include "settings/CapturesTab.h"
#include "settings/CreatorCredit.h"
#include "settings/GeneralTab.h"
#include "settings/PermissionsTab.h"
#include "settings/ResetSheet.h"
#include "settings/SettingsTabBar.h"
#include "settings/UpdatesBar.h"
#include "settings/WrappingText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A notice at the top of a section that shows while `changed` last told of one, with its text.
WrappingText* settingsNotice(const QString& name, const std::optional<QString>& now, AppSettings& settings,
                             void (AppSettings::*changed)(const std::optional<QString>&), QWidget* body) {
    auto* text = new WrappingText(QString(), Theme::micro(), Theme::attention(), body);
    text->setObjectName(name);
    const auto show = [text](const std::optional<QString>& notice) {
        text->setText(notice.value_or(QString()));
        text->setVisible(notice.has_value());
    };
    show(now);
    QObject::connect(&settings, changed, text, show);
    return text;
}

// The footer's thin upright divider: a 1 × 16 capsule of white at 16 %.
class DockSeparator : public QWidget {
public:
    explicit DockSeparator(QWidget* parent) : QWidget(parent) {
        setFixedSize(1, 16);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Qt::white, 0.16));
        painter.drawRoundedRect(rect(), 0.5, 0.5);
    }
};

// Runs an optional slot of the model: an empty one does nothing.
void call(const std::function<void()>& slot) {
    if (slot) slot();
}

} // namespace

SettingsView::SettingsView(const PanelEnvironment& env, Section initialSection, QWidget* parent)
    : QWidget(parent), state_(initialSection),
      context_{env.model, env.settings, env.store, env.login, env.updates, env.viewport, state_} {
    setAutoFillBackground(false);
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto* dashboard = new QWidget(this);
    dashboard_ = new QVBoxLayout(dashboard);
    dashboard_->setContentsMargins(0, 0, 0, 0);
    dashboard_->setSpacing(0);
    dashboard_->addWidget(buildHeader());

    area_ = new QScrollArea(dashboard);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No Tab stop of its own, where nothing would show the focus: Tab goes to the section's controls,
    // and the area scrolls to each.
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setAttribute(Qt::WA_TranslucentBackground);
    area_->viewport()->setAutoFillBackground(false);
    area_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    GlassScrollBar::apply(area_);
    // Inset by the flares, so that the scroll bar lies on the glass; the body's padding makes up for it.
    auto* areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(GlassScrollBar::kSideInset, 0, GlassScrollBar::kSideInset, 0);
    areaRow->addWidget(area_);
    dashboard_->addLayout(areaRow);
    body->addWidget(dashboard);

    dock_ = buildFooter();
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->addStretch(1);
    footerRow->addWidget(dock_);
    footerRow->addStretch(1);
    body->addLayout(footerRow);

    sheet_ = new ResetSheet(this);
    sheet_->hide();
    sheet_->onReset = [this] {
        state_.setConfirmReset(false);
        context_.store.resetAlertPreferences();
    };
    sheet_->onCancel = [this] { state_.setConfirmReset(false); };
    connect(&state_, &SettingsViewState::confirmResetChanged, this, [this, dashboard](bool on) {
        // The sheet is modal to the whole panel: what lies below it, the dock in its band included,
        // takes neither the pointer nor the keyboard until it is answered. It shows before the panel
        // below is disabled and goes once it is enabled again: it gives the focus back to the
        // button that opened it.
        if (on) {
            placeSheet();
            sheet_->setVisible(true);
            sheet_->raise();
        }
        dashboard->setEnabled(!on);
        dock_->setEnabled(!on);
        if (!on) sheet_->setVisible(false);
    });

    connect(&state_, &SettingsViewState::sectionChanged, this, [this](Section s) { showSection(s); });
    PanelViewport& vp = context_.viewport;
    connect(&vp, &PanelViewport::maxHeightChanged, this, &SettingsView::fitArea);
    connect(&vp, &PanelViewport::topInsetChanged, this, [this](qreal inset) {
        dashboard_->setContentsMargins(0, int(std::lround(inset)), 0, 0);
        fitArea();
    });
    connect(&vp, &PanelViewport::maxWidthChanged, this, &SettingsView::applyWidth);
    connect(&vp, &PanelViewport::isVisibleChanged, this, &SettingsView::viewportShown);
    dashboard_->setContentsMargins(0, int(std::lround(vp.topInset())), 0, 0);

    applyWidth();
    showSection(state_.section());
}

SettingsView::~SettingsView() = default;

qreal SettingsView::maxBodyHeight(qreal maxHeight, qreal topInset) {
    return std::max<qreal>(220, std::min<qreal>(460, maxHeight - kFooterHeight - topInset - 54));
}

qreal SettingsView::maxBodyHeight() const {
    return maxBodyHeight(context_.viewport.maxHeight(), context_.viewport.topInset());
}

qreal SettingsView::panelWidth(qreal maxWidth) { return std::min(maxWidth, kMaxWidth); }

QWidget* SettingsView::buildHeader() {
    auto* header = new QWidget(this);
    header->setFixedHeight(int(kHeaderHeight));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(30, 0, 30, 10);
    row->setSpacing(10);
    auto* mark = new KestravineMark(26, &context_.viewport, header);
    auto* title = new TextLabel(QStringLiteral("Settings"), [] {
        QFont f = Theme::systemFont(19, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.55);
        return f;
    }(), Theme::textPrimary(), header);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setHeading(true);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addSpacing(9 - row->spacing());
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    tabs_ = new SettingsTabBar(state_, header);
    row->addWidget(tabs_, 0, Qt::AlignVCenter);
    return header;
}

NotchDockBar* SettingsView::buildFooter() {
    AppModel& model = context_.model;
    AppSettings& settings = context_.settings;
    auto* dock = new NotchDockBar(settings.frost(), 7, 7, this);
    auto pill = [dock](const char* title, const char* symbol, bool compact, bool active, const char* help) {
        auto* b = new DockPillButton(
            ZfButtonLabel{QString::fromUtf8(title), std::nullopt, QString::fromLatin1(symbol)},
            DockPillButtonStyle{compact, active}, dock);
        b->setToolTip(QString::fromUtf8(help));
        return b;
    };
    auto* overview = pill("Overview", "chevron.left", false, false, "Back to Kestravine overview");
    connect(overview, &QAbstractButton::clicked, this, [&model] { call(model.openMain); });
    dock->addWidget(overview);
    dock->addWidget(new DockSeparator(dock));
    auto* away = new TextLabel(QStringLiteral("Away mode"), Theme::labelStrong(), Theme::textPrimary(), dock);
    away->setLead({QStringLiteral("moon"), 12, QFont::Normal, Theme::textPrimary(), 6});
    away->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dock->addWidget(away);
    auto* toggle = new ZfToggle(
        QStringLiteral("Away mode"),
        Binding<bool>{[&settings] { return settings.awayMode(); }, [&settings](bool on) { settings.setAwayMode(on); }},
        QColor(158, 107, 255), dock);
    toggle->setToolTip(PlatformWords::awayModeTip());
    connect(&settings, &AppSettings::awayModeChanged, toggle, [toggle] { toggle->sync(); });
    dock->addWidget(toggle);
    dock->addWidget(new DockSeparator(dock));
    auto* inspect = pill("Inspect", "magnifyingglass", false, false, "Inspect network connections and open files");
    connect(inspect, &QAbstractButton::clicked, this, [&model] { call(model.openConnections); });
    dock->addWidget(inspect);
    auto* close = new DockPillButton(ZfButtonLabel{QString(), std::nullopt, QStringLiteral("slider.horizontal.3")},
                                     DockPillButtonStyle{true, true}, dock);
    close->setToolTip(QStringLiteral("Close Settings"));
    close->setAccessibleName(QStringLiteral("Close Settings"));
    connect(close, &QAbstractButton::clicked, this, [&model] { call(model.openSettings); });
    dock->addWidget(close);
    connect(&settings, &AppSettings::frostChanged, dock, [dock](double frost) { dock->setFrost(frost); });
    return dock;
}

QWidget* SettingsView::makeBody(Section section) {
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* c = new QVBoxLayout(body);
    c->setContentsMargins(kBodySide - GlassScrollBar::kSideInset, 2, kBodySide - GlassScrollBar::kSideInset, 18);
    c->setSpacing(12);
    // A settings file that could not be read is told on whichever section the panel shows, and so
    // are changes that cannot be saved, from the moment that is known until a save works again.
    AppSettings& settings = context_.settings;
    c->addWidget(settingsNotice(QStringLiteral("settingsFileNotice"), settings.fileNotice(), settings,
                                &AppSettings::fileNoticeChanged, body));
    c->addWidget(settingsNotice(QStringLiteral("settingsSaveNotice"), settings.saveNotice(), settings,
                                &AppSettings::saveNoticeChanged, body));
    switch (section) {
    case Section::access: c->addWidget(new PermissionsTab(context_, body)); break;
    case Section::alerts: c->addWidget(new AlertsTab(context_, body)); break;
    case Section::captures: c->addWidget(new CapturesTab(context_, body)); break;
    case Section::away: c->addWidget(new AwayTab(context_, body)); break;
    case Section::general: {
        c->addWidget(new GeneralTab(context_, body));
        c->addWidget(new UpdatesBar(context_.settings, context_.updates, body));
        c->addWidget(new CreatorCredit(&context_.viewport, body));
        break;
    }
    }
    c->addStretch(1);
    body->installEventFilter(this);
    return body;
}

QWidget* SettingsView::sectionBody() const { return area_->widget(); }

void SettingsView::showSection(Section section) {
    QWidget* shown = area_->widget();
    QPointer<QWidget>& body = bodies_[section];
    if (!body) body = makeBody(section);
    if (shown != body) {
        if (shown) {
            // Kept for the next visit, hidden under the panel until then.
            area_->takeWidget();
            shown->setParent(this);
            shown->hide();
        }
        area_->setWidget(body);
        // The scroll area makes its content fill its background. Content that claims to paint every
        // pixel is scrolled by copying pixels, and here those pixels hold the glass below, edge and all:
        // stale copies of the panel's rounded edge would stay in the content at every step.
        body->setAutoFillBackground(false);
        body->show();
    }
    fitArea();
    area_->verticalScrollBar()->setValue(0);
    // A section's controls join the focus chain when first built, after the dock: Tab goes as the
    // eye does, tabs, then the section, then the dock.
    orderFocus(window(), {focusInside(tabs_), focusInside(area_), focusInside(dock_)});
}

qreal SettingsView::bodyHeight() const {
    QWidget* body = area_->widget();
    if (!body) return 0;
    const int w = area_->width() > 0 ? area_->width()
                                     : int(panelWidth(context_.viewport.maxWidth())) - 2 * GlassScrollBar::kSideInset;
    const int h = body->hasHeightForWidth() ? body->heightForWidth(w) : -1;
    return h >= 0 ? h : body->sizeHint().height();
}

bool SettingsView::isScrolling() const { return bodyHeight() > maxBodyHeight(); }

void SettingsView::fitArea() {
    const qreal h = std::min(bodyHeight(), maxBodyHeight());
    area_->setFixedHeight(int(std::ceil(h)));
    updateGeometry();
}

void SettingsView::applyWidth() {
    setFixedWidth(int(std::floor(panelWidth(context_.viewport.maxWidth()))));
    fitArea();
}

void SettingsView::viewportShown(bool visible) {
    if (visible) context_.model.refreshInputAccess();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && watched == area_->widget()) fitArea();
    return QWidget::eventFilter(watched, event);
}

void SettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sheet_->isVisible()) placeSheet();
}

void SettingsView::placeSheet() {
    // The sheet takes every click on the panel; its dim stays inside the glass, above the dock band.
    sheet_->setGeometry(rect());
    sheet_->setDimmedArea(notchPath(QRectF(0, 0, width(), std::max(0.0, height() - kFooterHeight)),
                                    GlassPanelController::kCornerRadius, true));
}

QSize SettingsView::sizeHint() const {
    const qreal h = context_.viewport.topInset() + kHeaderHeight + area_->height() + kFooterHeight;
    return {int(std::floor(panelWidth(context_.viewport.maxWidth()))), int(std::ceil(h))};
}

} // namespace kv

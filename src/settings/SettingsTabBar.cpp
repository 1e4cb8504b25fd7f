#include "settings/SettingsTabBar.h"

#include "kit/ColorMath.h"
#include "kit/Motion.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsViewState.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {

TextLine tabTitle(SettingsSection section, bool selected) {
    return {title(section), Theme::labelStrong(), selected ? Theme::actionInk() : Theme::textSecondary()};
}

QRectF lerp(const QRectF& a, const QRectF& b, qreal t) {
    const QPointF c = a.center() + (b.center() - a.center()) * t;
    const QSizeF s(a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}

} // namespace

SettingsTabButton::SettingsTabButton(SettingsSection section, QWidget* parent)
    : QAbstractButton(parent), section_(section) {
    setText(title(section));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize SettingsTabButton::sizeHint() const {
    return {int(std::ceil(tabTitle(section_, false).width() + 24)), int(SettingsTabBar::kTabHeight)};
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    tabTitle(section_, isChecked()).paint(painter, QRectF(rect()).adjusted(12, 0, -12, 0), Qt::AlignHCenter);
}

SettingsTabBar::SettingsTabBar(SettingsViewState& state, QWidget* parent)
    : QWidget(parent), state_(state), shown_(state.section()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kInset), int(kInset), int(kInset), int(kInset));
    row->setSpacing(int(kSpacing));
    for (SettingsSection s : kAllSettingsSections) {
        auto* tab = new SettingsTabButton(s, this);
        tab->setChecked(s == state.section());
        row->addWidget(tab);
        tabs_.push_back(tab);
        connect(tab, &QAbstractButton::clicked, this, [this, tab, s] {
            tab->setChecked(true); // a click on the selected tab keeps it selected
            state_.setSection(s, !reduceMotion());
        });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_.onFrame = [this](double) { update(); };
    connect(&state, &SettingsViewState::sectionChanged, this, &SettingsTabBar::follow);
}

SettingsTabButton* SettingsTabBar::tab(SettingsSection section) const {
    for (SettingsTabButton* t : tabs_)
        if (t->section() == section) return t;
    return nullptr;
}

QRectF SettingsTabBar::pillTarget() const {
    const SettingsTabButton* t = tab(shown_);
    return t ? QRectF(t->geometry()) : QRectF();
}

QRectF SettingsTabBar::pillRect() const {
    if (!animation_.isRunning()) return pillTarget();
    return lerp(from_, pillTarget(), animation_.progress());
}

void SettingsTabBar::follow(SettingsSection section, bool animated) {
    const QRectF was = pillRect();
    shown_ = section;
    for (SettingsTabButton* t : tabs_) t->setChecked(t->section() == section);
    if (animated && !reduceMotion() && was.isValid() && was != pillTarget()) {
        from_ = was;
        animation_.start();
    } else {
        animation_.finish();
    }
    update();
}

QSize SettingsTabBar::sizeHint() const { return layout()->sizeHint(); }

void SettingsTabBar::resizeEvent(QResizeEvent* event) {
    animation_.finish();
    QWidget::resizeEvent(event);
}

void SettingsTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCapsule(painter, rect(), withAlpha(Qt::white, 0.06), withAlpha(Qt::white, 0.11));
    const QRectF pill = pillRect();
    if (pill.isValid()) paintCapsule(painter, pill, Theme::brandPrimary(), Qt::NoBrush);
}

} // namespace kv

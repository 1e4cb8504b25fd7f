/*
 * Lays out one button per section and paints a pill behind the selected one. A click writes the
 * section to the view state, whose signal comes back to follow; that moves the check marks and
 * starts or ends the pill's animation, so a change made elsewhere takes the same path. The bar
 * paints the capsule and pill, and the buttons, being its children, paint their titles on top.
 */
#include "settings/SettingsTabBar.h"

#include "kit/ColorMath.h"
#include "kit/FocusRing.h"
#include "kit/Motion.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsViewState.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {

TextLine tabTitle(SettingsSection section, bool selected) {
    return {title(section), Theme::labelStrong(), selected ? Theme::actionInk() : Theme::textSecondary()};
}

QRectF lerp(const QRectF& a, const QRectF& b, qreal t) {
    // Centre and size are blended apart. Halfway from x 0, width 60 to x 62, width 80 the centre
    // is 66 and the width 70, so the left edge is at 31. t is not clamped: above 1 the result goes
    // past b.
    const QPointF c = a.center() + (b.center() - a.center()) * t;
    const QSizeF s(a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}

// For assistive technology the bar is a tab list and each button a tab, selected while its section
// shows (not the check box Qt would make of a checkable button).
class TabAccessible final : public QAccessibleWidget {
public:
    explicit TabAccessible(SettingsTabButton* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<SettingsTabButton*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<SettingsTabButton*>(widget())->isChecked();
        return s;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<SettingsTabButton*>(widget())->click();
        else QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* tabFactory(const QString&, QObject* object) {
    if (auto* tab = qobject_cast<SettingsTabButton*>(object)) return new TabAccessible(tab);
    if (auto* bar = qobject_cast<SettingsTabBar*>(object)) return new QAccessibleWidget(bar, QAccessible::PageTabList);
    // Null leaves other objects to Qt's remaining factories and its own defaults.
    return nullptr;
}

} // namespace

SettingsTabButton::SettingsTabButton(SettingsSection section, QWidget* parent)
    : QAbstractButton(parent), section_(section) {
    // The static initialiser runs once, with the first button made. The bar makes its buttons in
    // its constructor, so that covers the bar as well.
    static const bool installed = [] {
        QAccessible::installFactory(tabFactory);
        return true;
    }();
    (void)installed;
    setText(title(section));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::track(this);
}

QSize SettingsTabButton::sizeHint() const {
    // The 24 is the 12 that paintEvent takes off at either side, so the two must change together.
    // A title 50.3 wide gives 74.3, rounded up to 75 so that it is not cut.
    return {int(std::ceil(tabTitle(section_, false).width() + 24)), int(SettingsTabBar::kTabHeight)};
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    tabTitle(section_, isChecked()).paint(painter, QRectF(rect()).adjusted(12, 0, -12, 0), Qt::AlignHCenter);
    FocusRing::paint(painter, this, rect(), height() / 2.0);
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
    // Read from the live geometry on each call, so a new layout moves the target without any
    // stored copy to refresh.
    const SettingsTabButton* t = tab(shown_);
    return t ? QRectF(t->geometry()) : QRectF();
}

QRectF SettingsTabBar::pillRect() const {
    if (!animation_.isRunning()) return pillTarget();
    return lerp(from_, pillTarget(), animation_.progress());
}

void SettingsTabBar::follow(SettingsSection section, bool animated) {
    // Must be read before shown_ changes, since pillRect depends on it. During a movement this is
    // the pill's place in flight, so a second change goes on from there without a jump.
    const QRectF was = pillRect();
    shown_ = section;
    for (SettingsTabButton* t : tabs_) {
        t->setChecked(t->section() == section);
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            changed.selected = true;
            // The event names the flag that changed, not its new value, which a client reads from
            // the tab's state. It therefore goes out after setChecked.
            QAccessibleStateChangeEvent event(t, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    // Without a valid starting rectangle, or when the pill is already in place, there is nothing
    // to move.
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
    // from_ was measured in the old layout, so a movement is ended here rather than drawn from a
    // stale place.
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

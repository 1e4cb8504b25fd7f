#include "settings/AwayToggleCard.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/GlassToggle.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "settings/AwayCardLook.h"
#include "settings/SymbolTile.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kv {

AwayToggleCard::AwayToggleCard(const QString& title, const QString& symbol, Binding<bool> isOn, QWidget* parent)
    : QWidget(parent), isOn_(isOn) {
    const AwayCardLook look = awayCardLook(this->isOn());
    icon_ = new SymbolTile(symbol, {26, 7, 11}, look.iconForeground, look.iconBackground);
    title_ = new TextLabel(title, Theme::labelStrong(), Theme::textPrimary());
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The switch writes through the card, which then takes up its new colours at once.
    toggle_ = new VellinToggle(title, Binding<bool>{isOn.get, [this, set = isOn.set](bool v) {
                                                        if (set) set(v);
                                                        refreshLook();
                                                    }},
                               AwayColors::violet());

    // The switch keeps a margin for its glow around it: the insets and spacings below are measured
    // to the switch itself (10 beside it, at least 4 + 2 × 9 between it and the title).
    const int glow = int(VellinToggle::kGlowMargin);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8 - glow / 2, 10 - glow, 8 - glow / 2);
    row->setSpacing(0);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addSpacing(9);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    row->addSpacing(9 + 4 + 9 - glow);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
}

bool AwayToggleCard::isOn() const { return isOn_.get && isOn_.get(); }

void AwayToggleCard::sync() {
    toggle_->sync();
    refreshLook();
}

void AwayToggleCard::refreshLook() {
    const AwayCardLook look = awayCardLook(isOn());
    icon_->setColors(look.iconForeground, look.iconBackground);
    update();
}

void AwayToggleCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AwayCardLook look = awayCardLook(isOn());
    const QRectF bounds = QRectF(rect());
    p.fillPath(continuousRoundedRect(bounds, kRadius), withAlpha(Qt::white, 0.05));
    p.setPen(QPen(look.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
}

} // namespace kv

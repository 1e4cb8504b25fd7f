#include "shell/MainPanelFooter.h"

#include "platform/PlatformWords.h"
#include "core/AppModel.h"
#include "core/AppSettings.h"
#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/DockButtons.h"
#include "kit/GlassToggle.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"

#include <QPainter>

namespace kv {

DockSeparator::DockSeparator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString()); // decoration only
}

void DockSeparator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r((width() - 1) / 2.0, (height() - 16) / 2.0, 1, 16);
    p.fillPath(continuousRoundedRect(r, 0.5), withAlpha(Qt::white, 0.16));
}

MainPanelFooter MainPanelFooter::make(AppModel& model, AppSettings& settings) {
    MainPanelFooter f;
    auto* label = new TextLabel(QStringLiteral("Away mode"), Theme::labelStrong(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
    label->setSymbol(QStringLiteral("moon"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    f.awayLabel = label;

    Binding<bool> away{[&settings] { return settings.awayMode(); }, [&settings](bool on) { settings.setAwayMode(on); }};
    f.awayToggle = new ZfToggle(QStringLiteral("Away mode"), away, kAwayTint);
    f.awayToggle->setToolTip(PlatformWords::awayModeTip());

    f.separator = new DockSeparator;

    auto* inspect = new DockPillButton(ZfButtonLabel{QStringLiteral("Inspect"), std::nullopt, QStringLiteral("magnifyingglass")},
                                       DockPillButtonStyle{false, false});
    inspect->setToolTip(QStringLiteral("Inspect network connections and open files"));
    QObject::connect(inspect, &QAbstractButton::clicked, &model, [&model] {
        if (model.openConnections) model.openConnections();
    });
    f.inspect = inspect;

    auto* gear = new DockPillButton(ZfButtonLabel{QString(), std::nullopt, QStringLiteral("slider.horizontal.3")},
                                    DockPillButtonStyle{true, false});
    gear->setAccessibleName(QStringLiteral("Settings"));
    gear->setToolTip(QStringLiteral("Open settings and permissions"));
    QObject::connect(gear, &QAbstractButton::clicked, &model, [&model] {
        if (model.openSettings) model.openSettings();
    });
    f.settingsButton = gear;
    return f;
}

QList<QWidget*> MainPanelFooter::widgets() const { return {awayLabel, awayToggle, separator, inspect, settingsButton}; }

} // namespace kv

#include "settings/UpdatesBar.h"

#include "kit/Theme.h"
#include "settings/SettingsSurface.h"
#include "settings/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kv {

UpdatesBar::UpdatesBar(AppSettings&, UpdateManager&, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    row->addWidget(new TextLabel(QStringLiteral("Software Update"), Theme::labelStrong(), Theme::textPrimary(), this));
}

void UpdatesBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SettingsCardLook::paint(painter, rect());
}

} // namespace kv

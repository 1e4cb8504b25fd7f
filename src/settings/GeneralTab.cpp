#include "settings/GeneralTab.h"

#include "kit/Theme.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsSurface.h"

#include <QVBoxLayout>

namespace kv {

GeneralTab::GeneralTab(SettingsContext&, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(this);
    card->column()->setContentsMargins(12, 11, 12, 11);
    card->column()->addWidget(sectionCardHeader(QStringLiteral("General"), QStringLiteral("slider.horizontal.3"), card));
    column->addWidget(card);
}

} // namespace kv

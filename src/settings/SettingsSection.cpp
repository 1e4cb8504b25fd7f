/*
 * Maps sections to their displayed titles and looks sections up by name. The title is not the
 * enumerator's name: access is shown as "Permissions".
 */
#include "settings/SettingsSection.h"

#include "records/EnumNames.h"

namespace kv {

QString title(SettingsSection section) {
    switch (section) {
    case SettingsSection::access: return QStringLiteral("Permissions");
    case SettingsSection::alerts: return QStringLiteral("Alerts");
    case SettingsSection::captures: return QStringLiteral("Captures");
    case SettingsSection::away: return QStringLiteral("Away");
    case SettingsSection::general: return QStringLiteral("General");
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

std::optional<SettingsSection> settingsSectionFromString(QStringView text) {
    return enumFromName(kAllSettingsSections, text);
}

} // namespace kv

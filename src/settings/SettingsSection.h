#pragma once
// The five sections of the settings panel, in tab order. A section's title is its stored form and the
// text of its tab; reading one back is exact and case-sensitive.
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

enum class SettingsSection { access, alerts, captures, away, general };

inline constexpr std::array<SettingsSection, 5> kAllSettingsSections{
    SettingsSection::access, SettingsSection::alerts, SettingsSection::captures, SettingsSection::away,
    SettingsSection::general};

// "Permissions", "Alerts", "Captures", "Away", "General".
QString title(SettingsSection section);
inline QString toString(SettingsSection section) { return title(section); }
// The section whose title is exactly `text`, else none.
std::optional<SettingsSection> settingsSectionFromString(QStringView text);

} // namespace kv

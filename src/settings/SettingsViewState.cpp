/*
 * Stores each value before its signal goes out, so a directly connected slot that reads the getter
 * back finds the new value, not the old one.
 */
#include "settings/SettingsViewState.h"

namespace kv {

SettingsViewState::SettingsViewState(SettingsSection initialSection, QObject* parent)
    : QObject(parent), section_(initialSection) {}

void SettingsViewState::setSection(SettingsSection section, bool animated) {
    section_ = section;
    emit sectionChanged(section, animated);
}

void SettingsViewState::setConfirmReset(bool on) {
    confirmReset_ = on;
    emit confirmResetChanged(on);
}

void SettingsViewState::setShowCoverage(bool on) {
    showCoverage_ = on;
    emit showCoverageChanged(on);
}

} // namespace kv

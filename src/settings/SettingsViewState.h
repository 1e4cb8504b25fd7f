#pragma once
// What the settings panel remembers while it lives: the selected section, whether the reset
// confirmation is up and whether the folder-coverage list is open. Tabs read and write it; the
// panel's frame follows it.
#include "settings/SettingsSection.h"

#include <QObject>

namespace kv {

class SettingsViewState : public QObject {
    Q_OBJECT
public:
    explicit SettingsViewState(SettingsSection initialSection = SettingsSection::access, QObject* parent = nullptr);

    SettingsSection section() const { return section_; }
    bool confirmReset() const { return confirmReset_; }
    bool showCoverage() const { return showCoverage_; }

    // Each setter stores, then emits, also for an equal value. `animated` tells the tab pill whether
    // to move on its spring (it still jumps under Reduce Motion).
    void setSection(SettingsSection section, bool animated = false);
    void setConfirmReset(bool on);
    void setShowCoverage(bool on);

signals:
    void sectionChanged(kv::SettingsSection section, bool animated);
    void confirmResetChanged(bool on);
    void showCoverageChanged(bool on);

private:
    SettingsSection section_;
    bool confirmReset_ = false;
    bool showCoverage_ = false;
};

} // namespace kv

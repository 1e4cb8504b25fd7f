#pragma once
// What a device report becomes in the history while the screen is locked: a kind, a title and a
// detail, recorded as a finished away-mode event.
#include "records/Sensor.h"
#include "records/WatchEvent.h"

#include <QString>

#include <optional>

namespace kv {

struct DeviceEvent {
    DeviceKind kind = DeviceKind::lid;
    QString title;
    QString detail;

    bool operator==(const DeviceEvent&) const = default;

    // External power coming or going; the detail ends with the battery level when it is known.
    static DeviceEvent power(bool ac, std::optional<int> percent, std::optional<bool> charging);
    // The title of a keyboard or pointer burst from the device with this label.
    static QString inputTitle(DeviceKind kind, const QString& label);

    // The history entry: a new id, start and end both `at`, marked as happening while away.
    WatchEvent record(Date at) const;
};

} // namespace kv

/*
 * Turns sensors and device kinds into stored names and display words, and turns stored names back
 * into values. Both readers hand enumFromName the header's list of cases, so those lists must stay
 * in step with the enumerations. The switches have no default, which lets a compiler warn when a
 * new case has no text.
 */
#include "records/Sensor.h"

#include "records/EnumNames.h"

namespace kv {

// Stored text: changing a word here changes what is written to records.
QString toString(Sensor s) {
    switch (s) {
    case Sensor::mic: return QStringLiteral("mic");
    case Sensor::camera: return QStringLiteral("camera");
    case Sensor::location: return QStringLiteral("location");
    case Sensor::screen: return QStringLiteral("screen");
    }
    // Reached only by a value outside the enumeration, such as a cast number; the result is a null
    // string.
    return {};
}

std::optional<Sensor> sensorFromString(QStringView s) { return enumFromName(kAllSensors, s); }

QString fullName(Sensor s) {
    switch (s) {
    case Sensor::mic: return QStringLiteral("Microphone");
    case Sensor::camera: return QStringLiteral("Camera");
    case Sensor::location: return QStringLiteral("Location");
    case Sensor::screen: return QStringLiteral("Screen Recording");
    }
    return {};
}

// Differs from fullName for mic and screen only.
QString shortName(Sensor s) {
    switch (s) {
    case Sensor::mic: return QStringLiteral("Mic");
    case Sensor::camera: return QStringLiteral("Camera");
    case Sensor::location: return QStringLiteral("Location");
    case Sensor::screen: return QStringLiteral("Screen");
    }
    return {};
}

QString toString(DeviceKind k) {
    switch (k) {
    case DeviceKind::lid: return QStringLiteral("lid");
    case DeviceKind::keyboard: return QStringLiteral("keyboard");
    case DeviceKind::pointer: return QStringLiteral("pointer");
    case DeviceKind::powerIn: return QStringLiteral("powerIn");
    case DeviceKind::powerOut: return QStringLiteral("powerOut");
    case DeviceKind::usb: return QStringLiteral("usb");
    case DeviceKind::screenshot: return QStringLiteral("screenshot");
    case DeviceKind::screenRecordingFile: return QStringLiteral("screenRecordingFile");
    }
    return {};
}

std::optional<DeviceKind> deviceKindFromString(QStringView s) { return enumFromName(kAllDeviceKinds, s); }

} // namespace kv

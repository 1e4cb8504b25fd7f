#pragma once
// The four watched capabilities and the kinds of events that are not sensor sessions.
// The case name is the stored form, read back exactly and case-sensitively.
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

enum class Sensor : quint8 { mic, camera, location, screen };

inline constexpr std::array<Sensor, 4> kAllSensors{Sensor::mic, Sensor::camera, Sensor::location, Sensor::screen};

QString toString(Sensor s);
std::optional<Sensor> sensorFromString(QStringView s);
// "Microphone", "Camera", "Location", "Screen Recording": the sensor's word in tooltips, alerts and pill rows.
QString fullName(Sensor s);
// "Mic", "Camera", "Location", "Screen": the sensor's word in the history's chips, totals and export.
QString shortName(Sensor s);

enum class DeviceKind : quint8 { lid, keyboard, pointer, powerIn, powerOut, usb, screenshot, screenRecordingFile };

inline constexpr std::array<DeviceKind, 8> kAllDeviceKinds{
    DeviceKind::lid,      DeviceKind::keyboard, DeviceKind::pointer,    DeviceKind::powerIn,
    DeviceKind::powerOut, DeviceKind::usb,      DeviceKind::screenshot, DeviceKind::screenRecordingFile};

QString toString(DeviceKind k);
std::optional<DeviceKind> deviceKindFromString(QStringView s);

} // namespace kv

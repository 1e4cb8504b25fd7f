/*
 * Words power changes and input bursts for the history, and turns a finished description into a
 * history entry.
 */
#include "core/DeviceEvent.h"

#include <QUuid>

namespace kv {

namespace {

// The label the input monitor gives a pointer it could not identify.
const QString kUnidentifiedPointer = QStringLiteral("Mouse or trackpad");

} // namespace

DeviceEvent DeviceEvent::power(bool ac, std::optional<int> percent, std::optional<bool> charging) {
    // A level of 80 gives " · 80%"; an unknown level adds nothing, so no separator is left
    // hanging.
    const QString suffix = percent ? QStringLiteral(" \u00B7 %1%").arg(*percent) : QString();
    if (!ac) return {DeviceKind::powerOut, QStringLiteral("External power disconnected"), QStringLiteral("On battery") + suffix};
    // An unknown charging state reads as external power, not as charging.
    const QString state = charging.value_or(false) ? QStringLiteral("Charging") : QStringLiteral("On external power");
    return {DeviceKind::powerIn, QStringLiteral("External power connected"), state + suffix};
}

QString DeviceEvent::inputTitle(DeviceKind kind, const QString& label) {
    if (kind == DeviceKind::keyboard) return QStringLiteral("Keyboard used");
    // Must come before the trackpad test, which this label would also pass.
    if (label == kUnidentifiedPointer) return QStringLiteral("Mouse or trackpad used");
    if (label.contains(QStringLiteral("trackpad"), Qt::CaseInsensitive)) return QStringLiteral("Trackpad used");
    return QStringLiteral("Mouse used");
}

WatchEvent DeviceEvent::record(Date at) const {
    WatchEvent e;
    e.id = QUuid::createUuid();
    e.device = kind;
    e.title = title;
    e.detail = detail;
    e.start = at;
    // Ending where it starts makes the entry finished from the outset, so it is not taken for one
    // still running.
    e.end = at;
    e.whileAway = true;
    return e;
}

} // namespace kv

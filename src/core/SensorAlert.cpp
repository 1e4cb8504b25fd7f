#include "core/SensorAlert.h"

#include <QStringList>

namespace kv {

QString SensorAlert::title() const {
    if (appName) return *appName;
    if (captureKind == CaptureFile::Kind::recording)
        return count == 1 ? QStringLiteral("Possible screen recording saved")
                          : QString::number(count) + QStringLiteral(" possible screen recordings saved");
    return count == 1 ? QStringLiteral("Screenshot saved") : QString::number(count) + QStringLiteral(" screenshots saved");
}

QString SensorAlert::detail() const {
    if (captureKind == CaptureFile::Kind::recording) return QStringLiteral("Matched recording metadata or filename");
    if (!bundleID) return QStringLiteral("Verified by macOS screenshot tag");
    QStringList names;
    for (Sensor s : sensors) names << fullName(s);
    return names.join(QStringLiteral(" + ")) + QStringLiteral(" access");
}

} // namespace kv

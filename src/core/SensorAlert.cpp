/*
 * Words an alert card from whichever fields are set: the title goes by the app name first, the
 * detail by the capture kind first, and what remains is treated as a screenshot or a sensor use.
 */
#include "core/SensorAlert.h"

#include "platform/PlatformWords.h"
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
    if (!bundleID) {
        // Without a bundle the card is a screenshot, and evidence other than the filename match is
        // worded as a verified tag.
        if (captureEvidence == CaptureFile::kScreenshotNameEvidence) return QStringLiteral("Matched screenshot filename");
        return PlatformWords::screenshotTagVerified();
    }
    QStringList names;
    for (Sensor s : sensors) names << fullName(s);
    return names.join(QStringLiteral(" + ")) + QStringLiteral(" access");
}

} // namespace kv

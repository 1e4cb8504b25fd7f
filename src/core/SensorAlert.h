#pragma once
// One alert card's content: an application that started to use a sensor, or a saved capture.
#include "records/Sensor.h"
#include "platform/Date.h"
#include "records/CaptureFile.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace kv {

struct SensorAlert {
    QUuid id;                              // a merge keeps the older card's identity
    std::optional<QString> bundleID;       // absent for capture alerts
    std::optional<QString> appName;        // absent for capture alerts
    std::vector<Sensor> sensors;           // without repeats; empty for capture alerts
    bool firstTime = false;                // a covered use is the first of that sensor by that app
    Date date;                             // when the (latest merged) event happened
    int count = 1;                         // how many raised alerts the card stands for
    std::optional<CaptureFile::Kind> captureKind; // absent for sensor alerts
    QString captureEvidence;               // the capture file's evidence; empty for sensor alerts

    bool operator==(const SensorAlert&) const = default;

    // The app's name, or what was saved ("Screenshot saved", "3 possible screen recordings saved").
    QString title() const;
    // What the alert is about ("Microphone + Camera access", "Matched screenshot filename").
    QString detail() const;
};

} // namespace kv

#pragma once
// One history entry: a sensor session, a device event or a detected capture file. It is also the
// element of the history file, so its JSON form is a stored format: keys are the field names,
// absent optional fields are left out, and reading accepts absent or null for them.
#include "records/Sensor.h"
#include "platform/Date.h"
#include "records/CaptureFile.h"
#include "records/SharedOptional.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

namespace json {
class FlatObject;
}

struct WatchEvent {
    QUuid id;
    std::optional<Sensor> sensor;
    std::optional<DeviceKind> device;
    // The texts are shared between copies of the entry, and between the entries of one loaded
    // history that repeat them (records/TextPool.h).
    SharedOptional<QString> bundleID;
    SharedOptional<QString> appName;
    SharedOptional<QString> title;
    SharedOptional<QString> detail;
    Date start;
    std::optional<Date> end;
    bool whileAway = false;
    bool firstTime = false;
    std::optional<bool> interrupted; // present and true only for an entry ended by an interruption
    // Shared between copies of the entry: most entries have none, and the record is large.
    SharedOptional<CaptureFile> captureFile;

    // Field by field over all thirteen fields; an absent `interrupted` differs from a present false.
    bool operator==(const WatchEvent&) const = default;

    // True exactly for the screenshot and screen-recording-file kinds.
    bool isCaptureFile() const;

    // Dates in the history file's form (whole seconds: a fraction is dropped on writing).
    QJsonObject toJson() const;
    // No value when a required key is missing or null, a value has the wrong JSON type, a sensor
    // or device names no case, a date or id is not in its strict form; *error then says where.
    static std::optional<WatchEvent> fromJson(const QJsonObject& o, QString* error = nullptr);
    // The same rules over a record of the direct history reader (records/FlatJson.h), read into `e`,
    // a default entry.
    static bool fromJson(const json::FlatObject& o, WatchEvent& e, QString* error = nullptr);

    // A whole history: one array of entries. One bad entry makes the whole array unreadable;
    // *error then names its position.
    static QJsonArray toJsonArray(const QList<WatchEvent>& events);
    static std::optional<QList<WatchEvent>> fromJsonArray(const QJsonArray& a, QString* error = nullptr);
};

} // namespace kv

// Every member is a plain value or a Qt handle that may move in memory as bytes, so lists of entries
// grow and make room at their front by moving bytes, not by constructing each entry anew.
Q_DECLARE_TYPEINFO(kv::WatchEvent, Q_RELOCATABLE_TYPE);

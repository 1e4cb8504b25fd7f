/*
 * Turns history entries into JSON and back, singly or as a whole array. Writing goes through
 * toJson(). Reading goes through one template, readEntry(), for both a QJsonObject and the
 * FlatObject of the direct history reader, so both sources follow the same rules. The key
 * constants serve both directions: after renaming one, entries stored under the old key are
 * refused or lose that field.
 */
#include "records/WatchEvent.h"

#include "records/FlatJson.h"
#include "records/HistoryDate.h"
#include "records/JsonFields.h"
#include "records/UuidText.h"

namespace kv {

namespace {

namespace keys {
constexpr QLatin1StringView id("id"), sensor("sensor"), device("device"), bundleID("bundleID"), appName("appName"),
    title("title"), detail("detail"), start("start"), end("end"), whileAway("whileAway"), firstTime("firstTime"),
    interrupted("interrupted"), captureFile("captureFile");
} // namespace keys

void insertIf(QJsonObject& o, QLatin1StringView key, const SharedOptional<QString>& v) {
    if (v) o.insert(key, *v);
}

} // namespace

// An absent `device` compares unequal to both kinds, so an entry without one gives false and needs
// no check of its own.
bool WatchEvent::isCaptureFile() const {
    return device == DeviceKind::screenshot || device == DeviceKind::screenRecordingFile;
}

QJsonObject WatchEvent::toJson() const {
    QJsonObject o;
    o.insert(keys::id, uuidText(id));
    if (sensor) o.insert(keys::sensor, toString(*sensor));
    if (device) o.insert(keys::device, toString(*device));
    insertIf(o, keys::bundleID, bundleID);
    insertIf(o, keys::appName, appName);
    insertIf(o, keys::title, title);
    insertIf(o, keys::detail, detail);
    o.insert(keys::start, HistoryDate::format(start));
    if (end) o.insert(keys::end, HistoryDate::format(*end));
    o.insert(keys::whileAway, whileAway);
    o.insert(keys::firstTime, firstTime);
    // Tests presence, not the value: a present false is written as false and stays distinct from
    // an absent one when read back.
    if (interrupted) o.insert(keys::interrupted, *interrupted);
    if (captureFile) o.insert(keys::captureFile, captureFile->toJson());
    return o;
}

namespace {

// Reads one entry into `e` (a default entry), so a whole history is filled in place.
template <typename Object>
bool readEntry(const Object& o, WatchEvent& e, QString* error) {
    using namespace json;
    QString captureError; // the capture record says which of its own keys failed
    // No value makes the key fail, either because the JSON value is no object or because the
    // record itself was refused; only the second can leave text in captureError.
    const auto asCaptureFile = [&](const auto& v) -> std::optional<CaptureFile> {
        if (!v.isObject()) return std::nullopt;
        return CaptureFile::fromJson(v.toObject(), error ? &captureError : nullptr);
    };
    // Required keys and "end" first, then the keys of the entry's kind: the keys an entry leaves
    // out are then mostly never looked up.
    RecordReader r(o);
    bool ok = r.required(keys::id, e.id, asUuid, error) && r.required(keys::start, e.start, asDate, error) &&
              r.optional(keys::end, e.end, asDate, error) &&
              r.required(keys::whileAway, e.whileAway, asBool, error) &&
              r.required(keys::firstTime, e.firstTime, asBool, error) &&
              r.optional(keys::sensor, e.sensor, asName<sensorFromString>, error);
    const auto app = [&] {
        return r.optional(keys::bundleID, e.bundleID, asSharedText, error) &&
               r.optional(keys::appName, e.appName, asSharedText, error);
    };
    const auto device = [&] {
        return r.optional(keys::device, e.device, asName<deviceKindFromString>, error) &&
               r.optional(keys::title, e.title, asSharedText, error) &&
               r.optional(keys::detail, e.detail, asSharedText, error);
    };
    std::optional<CaptureFile> captureFile;
    // Both orders read the same five keys; only the lookup order, and so which bad key is reported
    // first, differs. With a sensor, bundleID and appName come before device, title and detail;
    // without one, the device group comes first.
    ok = ok && (e.sensor ? app() && device() : device() && app()) &&
         r.optional(keys::interrupted, e.interrupted, asBool, error) &&
         r.optional(keys::captureFile, captureFile, asCaptureFile, error);
    e.captureFile = std::move(captureFile);
    // The capture record is the last key read, so its own message can only follow a failure of
    // that key and is appended to it.
    if (!ok && error && !captureError.isEmpty()) *error += QStringLiteral(": ") + captureError;
    return ok;
}

} // namespace

std::optional<WatchEvent> WatchEvent::fromJson(const QJsonObject& o, QString* error) {
    WatchEvent e;
    if (!readEntry(o, e, error)) return std::nullopt;
    return e;
}

// On false, `e` may already hold the fields read before the failing key, so the caller has to
// discard it.
bool WatchEvent::fromJson(const json::FlatObject& o, WatchEvent& e, QString* error) {
    return readEntry(o, e, error);
}

QJsonArray WatchEvent::toJsonArray(const QList<WatchEvent>& events) {
    QJsonArray a;
    for (const WatchEvent& e : events) a.append(e.toJson());
    return a;
}

std::optional<QList<WatchEvent>> WatchEvent::fromJsonArray(const QJsonArray& a, QString* error) {
    // Every entry is read straight into its place: no entry is built, wrapped and moved.
    QList<WatchEvent> events(a.size());
    // The list keeps its size from here on, so this pointer stays valid through the loop.
    WatchEvent* out = events.data();
    qsizetype i = 0;
    for (const QJsonValueConstRef v : a) {
        bool ok = false;
        if (v.isObject()) ok = readEntry(v.toObject(), out[i], error);
        else if (error) *error = QStringLiteral("not an object");
        if (!ok) {
            // Positions count from 0: a number as the third element gives "entry 2: not an
            // object".
            if (error) *error = QStringLiteral("entry %1: %2").arg(i).arg(*error);
            return std::nullopt;
        }
        ++i;
    }
    return events;
}

} // namespace kv

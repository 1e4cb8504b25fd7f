/*
 * Stores watch events as JSON objects and rebuilds them. Writing leaves out the key of an absent
 * optional field; reading goes through the keys in a fixed order and yields an event only when
 * each read succeeds. The array functions apply this entry by entry, and one bad entry fails the
 * whole list. Both directions take their key names from the same constants, so they cannot drift
 * apart.
 */
#include "core/WatchEvent.h"

#include "core/HistoryDate.h"
#include "core/JsonFields.h"
#include "core/UuidText.h"

namespace kv {

namespace {

namespace keys {
// These names are the stored form: changing one makes entries saved under the old name lose that
// field or fail to load.
constexpr QLatin1StringView id("id"), sensor("sensor"), device("device"), bundleID("bundleID"), appName("appName"),
    title("title"), detail("detail"), start("start"), end("end"), whileAway("whileAway"), firstTime("firstTime"),
    interrupted("interrupted"), captureFile("captureFile");
} // namespace keys

void insertIf(QJsonObject& o, QLatin1StringView key, const std::optional<QString>& v) {
    if (v) o.insert(key, *v);
}

} // namespace

// Decided by the device kind alone, so it can hold for an event whose `captureFile` is absent.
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
    // Three states survive storage: absent writes no key, while false and true are both written.
    // The two plain flags above are written every time, because reading requires them.
    if (interrupted) o.insert(keys::interrupted, *interrupted);
    if (captureFile) o.insert(keys::captureFile, captureFile->toJson());
    return o;
}

std::optional<WatchEvent> WatchEvent::fromJson(const QJsonObject& o, QString* error) {
    using namespace json;
    WatchEvent e;
    QString captureError; // the capture record says which of its own keys failed
    const auto asCaptureFile = [&](const QJsonValue& v) -> std::optional<CaptureFile> {
        // A value that is not an object fails without setting `captureError`, so no detail is
        // added for it below.
        if (!v.isObject()) return std::nullopt;
        return CaptureFile::fromJson(v.toObject(), error ? &captureError : nullptr);
    };
    // The chain stops at the first key that fails, so later readers cannot overwrite its error
    // text. Fields already filled stay in the local `e`, which is dropped on failure, and the
    // caller never sees half an event.
    const bool ok = readRequired(o, keys::id, e.id, asUuid, error) &&
                    readOptional(o, keys::sensor, e.sensor, asName<sensorFromString>, error) &&
                    readOptional(o, keys::device, e.device, asName<deviceKindFromString>, error) &&
                    readOptional(o, keys::bundleID, e.bundleID, asString, error) &&
                    readOptional(o, keys::appName, e.appName, asString, error) &&
                    readOptional(o, keys::title, e.title, asString, error) &&
                    readOptional(o, keys::detail, e.detail, asString, error) &&
                    readRequired(o, keys::start, e.start, asDate, error) &&
                    readOptional(o, keys::end, e.end, asDate, error) &&
                    readRequired(o, keys::whileAway, e.whileAway, asBool, error) &&
                    readRequired(o, keys::firstTime, e.firstTime, asBool, error) &&
                    readOptional(o, keys::interrupted, e.interrupted, asBool, error) &&
                    readOptional(o, keys::captureFile, e.captureFile, asCaptureFile, error);
    if (!ok) {
        // The capture record's own reason goes after the message for the `captureFile` key,
        // separated by a colon. It is empty when an earlier key failed, since the record was then
        // never read.
        if (error && !captureError.isEmpty()) *error += QStringLiteral(": ") + captureError;
        return std::nullopt;
    }
    return e;
}

QJsonArray WatchEvent::toJsonArray(const QList<WatchEvent>& events) {
    QJsonArray a;
    for (const WatchEvent& e : events) a.append(e.toJson());
    return a;
}

// All or nothing: the first bad entry ends the reading, and the entries already read are
// discarded.
std::optional<QList<WatchEvent>> WatchEvent::fromJsonArray(const QJsonArray& a, QString* error) {
    QList<WatchEvent> events;
    events.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonValue v = a.at(i);
        std::optional<WatchEvent> e;
        if (v.isObject()) e = fromJson(v.toObject(), error);
        else if (error) *error = QStringLiteral("not an object");
        if (!e) {
            // The reason left by the step above is wrapped with the entry's position, counted from
            // 0: a number as the third element gives "entry 2: not an object".
            if (error) *error = QStringLiteral("entry %1: %2").arg(i).arg(*error);
            return std::nullopt;
        }
        events.append(std::move(*e));
    }
    return events;
}

} // namespace kv

// The attribution message grammar and the values it yields: SensorLogMonitor::Key, ::Snapshot, ::parse.
#include "records/CodePointOrder.h"
#include "sources/SensorLogMonitor.h"
#include "sources/StrictJson.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <vector>

namespace kv {

namespace {

const QString kPrefix = QStringLiteral("Active activity attributions changed to ");

std::optional<Sensor> sensorOfKind(QStringView kind) {
    if (kind == u"mic") return Sensor::mic;
    if (kind == u"cam") return Sensor::camera;
    if (kind == u"loc") return Sensor::location;
    if (kind == u"scr") return Sensor::screen;
    return std::nullopt;
}

// Unicode white space (blanks, tabs, line breaks, no-break spaces, ...). No such character lies outside
// the Basic Multilingual Plane, so UTF-16 units suffice.
bool hasWhiteSpace(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QString SensorLogMonitor::Key::id() const { return toString(sensor) + u'|' + bundleID; }

bool operator==(const SensorLogMonitor::Key& a, const SensorLogMonitor::Key& b) {
    return a.sensor == b.sensor && canonicallyEqual(a.bundleID, b.bundleID);
}

bool operator<(const SensorLogMonitor::Key& a, const SensorLogMonitor::Key& b) {
    return codePointLess(a.id(), b.id());
}

size_t qHash(const SensorLogMonitor::Key& key, size_t seed) {
    return qHashMulti(seed, toString(key.sensor), key.bundleID.normalized(QString::NormalizationForm_C));
}

QList<SensorLogMonitor::Key> SensorLogMonitor::Snapshot::orderedKeys() const {
    // operator< without making the text forms. No sensor's raw value is the beginning of another's,
    // so two text forms differ first within their sensor parts when the sensors differ; with the same
    // sensor they differ first within their identifiers, whose NFC forms then decide ("|" neither
    // composes nor reorders with what follows it). Each identifier is brought to NFC once.
    static const std::array<int, kAllSensors.size()> rank = [] {
        std::array<Sensor, kAllSensors.size()> sensors = kAllSensors;
        std::sort(sensors.begin(), sensors.end(),
                  [](Sensor a, Sensor b) { return plainCodePointCompare(toString(a), toString(b)) < 0; });
        std::array<int, kAllSensors.size()> out{};
        for (std::size_t i = 0; i < sensors.size(); ++i) out[std::size_t(sensors[i])] = int(i);
        return out;
    }();
    struct Entry {
        int sensorRank;
        QString bundleNFC;
        const Key* key;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(keys_.size()));
    for (const Key& key : keys_)
        entries.push_back({rank[std::size_t(key.sensor)], key.bundleID.normalized(QString::NormalizationForm_C), &key});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.sensorRank != b.sensorRank) return a.sensorRank < b.sensorRank;
        return plainCodePointCompare(a.bundleNFC, b.bundleNFC) < 0;
    });
    QList<Key> out;
    out.reserve(keys_.size());
    for (const Entry& entry : entries) out.append(*entry.key);
    return out;
}

SensorLogMonitor::Snapshot SensorLogMonitor::parse(const QString& message) {
    if (!message.startsWith(kPrefix)) return Snapshot::unavailable();
    const QStringView rest = QStringView(message).mid(kPrefix.size());
    // A lone surrogate cannot be encoded, so no conforming decoder would accept the text.
    if (!rest.isValidUtf16()) return Snapshot::unavailable();
    const auto entries = strictjson::stringArray(rest.toUtf8());
    if (!entries) return Snapshot::unavailable();

    QSet<Key> keys;
    for (const QString& entry : *entries) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 0) return Snapshot::unavailable(); // also the empty entry
        if (colon == 0) return Snapshot::unavailable();
        const auto sensor = sensorOfKind(QStringView(entry).left(colon));
        if (!sensor) continue; // kinds we do not know are skipped, whatever their value
        const QString value = entry.mid(colon + 1);
        const bool systemServices = *sensor == Sensor::location && value == u"System Services";
        if (!systemServices) {
            if (value.isEmpty() || value.contains(u'<') || hasWhiteSpace(value)) return Snapshot::unavailable();
        }
        keys.insert(Key{*sensor, value});
    }
    return Snapshot::activity(std::move(keys));
}

std::optional<SensorLogMonitor::Snapshot> SensorLogMonitor::snapshotOfLine(QByteArrayView line) {
    static const QString kMessageStart = QStringLiteral("Active activity attributions changed");
    const auto message = strictjson::objectStringMember(line, "eventMessage");
    if (!message || !message->startsWith(kMessageStart)) return std::nullopt;
    return parse(*message);
}

} // namespace kv

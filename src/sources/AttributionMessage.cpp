// The attribution message grammar and the values it yields: SensorLogMonitor::Key, ::Snapshot, ::parse.
#include "records/CodePointOrder.h"
#include "sources/SensorLogMonitor.h"
#include "sources/StrictJson.h"

#include <QHashFunctions>

#include <algorithm>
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
    // operator< in one pass: each key's text form is made once, not at every comparison.
    std::vector<std::pair<QString, const Key*>> byText;
    byText.reserve(std::size_t(keys_.size()));
    for (const Key& key : keys_) byText.emplace_back(key.id(), &key);
    std::sort(byText.begin(), byText.end(), [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
    QList<Key> out;
    out.reserve(keys_.size());
    for (const auto& [text, key] : byText) out.append(*key);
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

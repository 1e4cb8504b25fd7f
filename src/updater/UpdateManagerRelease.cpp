// The update host's addresses, the release manifest and the version rules.
#include "updater/BundleInfo.h"
#include "updater/UpdateManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

namespace kv {

namespace {

// ASCII digits with an optional leading "+", within the signed 64-bit range.
std::optional<qint64> readDecimal(QStringView text) {
    if (text.startsWith(QLatin1Char('+'))) text = text.mid(1);
    if (text.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        if (__builtin_mul_overflow(value, qint64(10), &value)
            || __builtin_add_overflow(value, qint64(c.unicode() - u'0'), &value))
            return std::nullopt;
    }
    return value;
}

// Index just past the JSON string that starts at `i` (a quote).
qsizetype skipString(const QByteArray& json, qsizetype i) {
    for (++i; i < json.size(); ++i) {
        if (json[i] == '\\') ++i;
        else if (json[i] == '"') return i + 1;
    }
    return i;
}

// Index just past the JSON value that starts at `i` (an object, array, string or plain literal).
qsizetype skipValue(const QByteArray& json, qsizetype i) {
    if (i >= json.size()) return i;
    if (json[i] == '"') return skipString(json, i);
    if (json[i] != '{' && json[i] != '[') {
        while (i < json.size() && !QByteArrayView(",}] \t\r\n").contains(json[i])) ++i;
        return i;
    }
    int depth = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            i = skipString(json, i);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        else if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return i;
}

qsizetype skipBlanks(const QByteArray& json, qsizetype i) {
    while (i < json.size() && QByteArrayView(" \t\r\n").contains(json[i])) ++i;
    return i;
}

// The source texts of every top-level member named `key` of a JSON object the parser has already
// accepted, so that a number can be checked as written (the parser keeps 1.0 and 1e3 as integers).
QList<QByteArray> memberTexts(const QByteArray& json, const QString& key) {
    QList<QByteArray> found;
    qsizetype i = skipBlanks(json, 0);
    if (i >= json.size() || json[i] != '{') return found;
    i = skipBlanks(json, i + 1);
    while (i < json.size() && json[i] == '"') {
        const qsizetype keyEnd = skipString(json, i);
        // The key decoded by the parser itself, escapes and all.
        const QString name = QJsonDocument::fromJson("[" + json.mid(i, keyEnd - i) + "]").array().at(0).toString();
        i = skipBlanks(json, skipBlanks(json, keyEnd) + 1); // past the colon
        const qsizetype valueEnd = skipValue(json, i);
        if (name == key) found.append(json.mid(i, valueEnd - i));
        i = skipBlanks(json, valueEnd);
        if (i < json.size() && json[i] == ',') i = skipBlanks(json, i + 1);
    }
    return found;
}

} // namespace

QUrl UpdateManager::downloadURL() {
    static const QUrl url(QStringLiteral("https://" KV_UPDATE_HOST "/download/") + kArchiveName);
    return url;
}

QUrl UpdateManager::besideDownload(const QUrl& download, const QString& name) {
    return download.resolved(QUrl(name));
}

QUrl UpdateManager::manifestURL() {
    static const QUrl url = besideDownload(downloadURL(), QStringLiteral("release.json"));
    return url;
}

QUrl UpdateManager::checksumURL() {
    static const QUrl url = besideDownload(downloadURL(), QStringLiteral("SHA256SUMS.txt"));
    return url;
}

QUrl UpdateManager::signatureURL() {
    static const QUrl url = besideDownload(downloadURL(), QStringLiteral("SHA256SUMS.txt.sig"));
    return url;
}

std::optional<UpdateManager::Release> UpdateManager::parseRelease(const QByteArray& bytes) {
    // 1. A JSON object with a string "version" and an integer "bytes". An integer literal that fits in
    //    64 bits is kept as an integer by the parser; 1.0, 1e3 and anything past the range become doubles.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QVariant size = object.value(QLatin1String("bytes")).toVariant();
    if (!version.isString() || size.typeId() != QMetaType::LongLong) return std::nullopt;
    // The parser skips a leading UTF-8 byte-order mark: the literal is read from the same text it parsed.
    static const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray parsed = bytes.startsWith(mark) ? bytes.sliced(mark.size()) : bytes;
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    const QList<QByteArray> written = memberTexts(parsed, QStringLiteral("bytes"));
    // An accepted object always shows its member: finding none means the text was not read as parsed.
    if (written.isEmpty()) return std::nullopt;
    for (const QByteArray& literal : written)
        if (!integer.match(QString::fromLatin1(literal)).hasMatch()) return std::nullopt;
    Release release{version.toString(), size.toLongLong()};
    // 2. A size above 0.
    if (release.bytes <= 0) return std::nullopt;
    // 3. A release's version text.
    if (!isReleaseVersion(release.version)) return std::nullopt;
    return release;
}

bool UpdateManager::isReleaseVersion(const QString& text) {
    // Runs of ASCII digits joined by single dots, nothing else, every run within 64 bits.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(?:\\.[0-9]+)*")));
    if (!rule.match(text).hasMatch()) return false;
    for (const QStringView run : QStringView(text).split(QLatin1Char('.')))
        if (!readDecimal(run)) return false;
    return true;
}

QString UpdateManager::normalizeVersion(const QString& text) {
    QString v = text.trimmed();
    if (v.startsWith(QLatin1Char('v')) || v.startsWith(QLatin1Char('V'))) v.remove(0, 1);
    return v;
}

UpdateManager::VersionParts UpdateManager::parseVersionParts(const QString& text) {
    const QString v = normalizeVersion(text);
    VersionParts parts;
    const qsizetype dash = v.indexOf(QLatin1Char('-'));
    const QStringView core = dash < 0 ? QStringView(v) : QStringView(v).left(dash);
    if (dash >= 0) parts.prerelease = v.mid(dash + 1);
    // A piece that does not read is skipped: later numbers move up one place.
    for (const QStringView piece : core.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        if (const auto n = readDecimal(piece)) parts.numbers.append(*n);
    return parts;
}

bool UpdateManager::isNewer(const QString& candidate, const QString& than) {
    const VersionParts a = parseVersionParts(candidate);
    const VersionParts b = parseVersionParts(than);
    const qsizetype n = std::max(a.numbers.size(), b.numbers.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a.numbers.size() ? a.numbers[i] : 0;
        const qint64 y = i < b.numbers.size() ? b.numbers[i] : 0;
        if (x != y) return x > y;
    }
    // Same numbers: a release beats a prerelease; prerelease texts are never compared.
    if (a.prerelease) return false;
    return b.prerelease.has_value();
}

QString UpdateManager::installedVersion() { return installedVersion(BundleInfo::runningAppFolder()); }

QString UpdateManager::installedVersion(const QString& appFolder) {
    const QString folder = appFolder.isEmpty() ? BundleInfo::runningAppFolder() : appFolder;
    return BundleInfo::string(folder, BundleInfo::kVersionKey).value_or(QStringLiteral("1"));
}

} // namespace kv

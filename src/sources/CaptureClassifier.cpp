#include "sources/CaptureClassifier.h"

#include <algorithm>

namespace kv {

namespace {

QStringView lastComponent(QStringView path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

template <std::size_t N>
bool contains(const std::array<const char16_t*, N>& set, QStringView s) {
    return std::any_of(set.begin(), set.end(), [&](const char16_t* m) { return s == QStringView(m); });
}

} // namespace

QString CaptureClassifier::lowercaseExtension(QStringView path) {
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return QString();
    return name.mid(dot + 1).toString().toLower();
}

CaptureClassifier::ExtensionClass CaptureClassifier::classOf(QStringView ext) {
    if (contains(images, ext)) return ExtensionClass::image;
    if (contains(movies, ext)) return ExtensionClass::movie;
    return ExtensionClass::other;
}

bool CaptureClassifier::isRecognizableRecordingName(QStringView path) {
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = (dot <= 0 ? name : name.left(dot)).toString().toLower();

    QString normal;
    normal.reserve(base.size());
    bool inRun = false;
    for (const QChar c : base) {
        if (c == u'_' || c == u'-' || c == u' ') {
            inRun = true;
            continue;
        }
        if (inRun && !normal.isEmpty()) normal += u' ';
        inRun = false;
        normal += c;
    }
    // A trailing run leaves nothing behind: it was dropped above rather than added and then removed.

    return std::any_of(recordingPrefixes.begin(), recordingPrefixes.end(), [&](const char16_t* p) {
        const QStringView prefix(p);
        return normal == prefix || (normal.startsWith(prefix) && normal.size() > prefix.size() &&
                                    normal.at(prefix.size()) == u' ');
    });
}

bool CaptureClassifier::isFresh(std::optional<Date> birth, Date started, Date now) {
    if (!birth || *birth < started) return false;
    return now - *birth < freshness;
}

} // namespace kv

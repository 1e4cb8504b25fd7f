/*
 * Judges a path from its text alone, and freshness from times handed in, without touching the disk
 * or keeping state. Name checks cut the path to its last component and bring it to one normal
 * form, so the fixed lower-case word lists can be compared directly.
 */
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

// The name is one of the words, or one of them followed by a blank.
template <std::size_t N>
bool startsWithWord(const QString& normal, const std::array<const char16_t*, N>& words) {
    return std::any_of(words.begin(), words.end(), [&](const char16_t* w) {
        const QStringView word(w);
        // The blank keeps "screen recordings" from matching "screen recording"; the size test
        // keeps at() inside the text.
        return normal == word || (normal.startsWith(word) && normal.size() > word.size() && normal.at(word.size()) == u' ');
    });
}

} // namespace

QString CaptureClassifier::lowercaseExtension(QStringView path) {
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot gives -1 and a leading dot 0, so one test covers both; "clip." passes it and still
    // yields an empty text.
    if (dot <= 0) return QString();
    return name.mid(dot + 1).toString().toLower();
}

CaptureClassifier::ExtensionClass CaptureClassifier::classOf(QStringView ext) {
    if (contains(images, ext)) return ExtensionClass::image;
    if (contains(movies, ext)) return ExtensionClass::movie;
    return ExtensionClass::other;
}

QString CaptureClassifier::normalizedBaseName(QStringView path) {
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot is kept as part of the name, since cutting there would leave ".hidden" empty.
    return normalized(dot <= 0 ? name : name.left(dot));
}

QString CaptureClassifier::normalizedName(QStringView path) { return normalized(lastComponent(path)); }

QString CaptureClassifier::normalized(QStringView text) {
    const QString base = text.toString().toLower();
    QString normal;
    normal.reserve(base.size());
    bool inRun = false;
    for (const QChar c : base) {
        if (c == u'_' || c == u'-' || c == u' ') {
            inRun = true;
            continue;
        }
        // The blank waits for the next ordinary character, so "__Screen--Recording_" becomes
        // "screen recording".
        if (inRun && !normal.isEmpty()) normal += u' ';
        inRun = false;
        normal += c;
    }
    // A trailing run leaves nothing behind: it was dropped above rather than added and then removed.
    return normal;
}

bool CaptureClassifier::isRecognizableRecordingName(QStringView path) {
    return startsWithWord(normalizedBaseName(path), recordingPrefixes);
}

bool CaptureClassifier::isFresh(std::optional<Date> birth, Date started, Date now) {
    // An unknown birth time is never fresh; a birth exactly at the start passes.
    if (!birth || *birth < started) return false;
    return now - *birth < freshness;
}

} // namespace kv

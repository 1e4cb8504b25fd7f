#include "sources/CaptureNameRule.h"

#include "sources/CaptureClassifier.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

template <std::size_t N>
bool hasFormat(const std::array<const char16_t*, N>& formats, QStringView path) {
    const QString ext = CaptureClassifier::lowercaseExtension(path);
    return std::any_of(formats.begin(), formats.end(), [&](const char16_t* f) { return ext == QStringView(f); });
}

bool isLetter(QChar c) { return c.isLetter(); }

} // namespace

CaptureNameRule::CaptureNameRule(const DesktopCaptureNames& names)
    : screenshots_(patternsOf(names.screenshots)), screencasts_(patternsOf(names.screencasts)) {}

QList<CaptureNameRule::Pattern> CaptureNameRule::patternsOf(const QStringList& names) {
    // printf and date placeholders: "%s", "%d", "%t", "%1$s".
    static const QRegularExpression placeholder(QStringLiteral("%(?:[0-9]+\\$)?[a-zA-Z]"));
    // A template's own extension ("….%s", "….png") is not part of the base name the rule compares.
    static const QRegularExpression extension(QStringLiteral("\\.(?:%(?:[0-9]+\\$)?s|[A-Za-z0-9]+)$"));
    QList<Pattern> patterns;
    for (QString name : names) {
        name.remove(extension);
        Pattern p;
        const QRegularExpressionMatch first = placeholder.match(name);
        if (!first.hasMatch()) {
            p.word = true;
            p.before = CaptureClassifier::normalized(name);
            if (p.before.isEmpty()) continue;
        } else {
            QRegularExpressionMatch last = first;
            for (auto it = placeholder.globalMatch(name); it.hasNext();) last = it.next();
            p.before = CaptureClassifier::normalized(QStringView(name).left(first.capturedStart()));
            p.after = CaptureClassifier::normalized(QStringView(name).mid(last.capturedEnd()));
            // A template that is only the time would take any name with a digit.
            if (p.before.isEmpty() && p.after.isEmpty()) continue;
        }
        if (std::none_of(patterns.begin(), patterns.end(), [&](const Pattern& q) {
                return q.word == p.word && q.before == p.before && q.after == p.after;
            }))
            patterns.append(p);
    }
    return patterns;
}

bool CaptureNameRule::matches(const QList<Pattern>& patterns, QStringView path) {
    const QString normal = CaptureClassifier::normalizedBaseName(path);
    return std::any_of(patterns.begin(), patterns.end(), [&](const Pattern& p) {
        if (p.word) {
            return normal == p.before ||
                   (normal.startsWith(p.before) && normal.size() > p.before.size() && normal.at(p.before.size()) == u' ');
        }
        const QString& after = p.after;
        if (normal.size() <= p.before.size() + after.size()) return false;
        if (!normal.startsWith(p.before) || !normal.endsWith(after)) return false;
        const QStringView time = QStringView(normal).mid(p.before.size(), normal.size() - p.before.size() - after.size());
        if (std::none_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); })) return false;
        // The time is its own word: "screenshot from" does not take "screenshot fromage 1".
        if (!p.before.isEmpty() && isLetter(p.before.back()) && isLetter(time.front())) return false;
        if (!after.isEmpty() && isLetter(after.front()) && isLetter(time.back())) return false;
        return true;
    });
}

bool CaptureNameRule::isScreenshotName(QStringView path) const {
    return hasFormat(screenshotFormats, path) && matches(screenshots_, path);
}

bool CaptureNameRule::isScreencastName(QStringView path) const {
    return hasFormat(screencastFormats, path) && matches(screencasts_, path);
}

} // namespace kv

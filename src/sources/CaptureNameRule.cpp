#include "sources/CaptureNameRule.h"

#include "sources/CaptureClassifier.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace kv {

namespace {

// Where a template's slots stand in its compared form: characters no name is expected to hold.
constexpr QChar kTimeMark(0xE000);
constexpr QChar kFormatMark(0xE001);

bool contains(std::span<const char16_t* const> formats, QStringView s) {
    return std::any_of(formats.begin(), formats.end(), [&](const char16_t* f) { return s == QStringView(f); });
}

bool isLetter(QChar c) { return c.isLetter(); }

// Matches a name against a template's texts and slots, trying each way of filling the slots once.
class SlotMatcher {
public:
    SlotMatcher(const QStringList& texts, const QList<bool>& formatSlots, std::span<const char16_t* const> formats,
                QStringView name)
        : texts_(texts), slots_(formatSlots), formats_(formats), name_(name),
          failed_(std::size_t(formatSlots.size()) * std::size_t(name.size() + 1), false) {}

    // Whether the name from `at` on is text `i` followed by the rest of the template.
    bool from(qsizetype i, qsizetype at) {
        const QString& text = texts_.at(i);
        if (!name_.mid(at).startsWith(text)) return false;
        at += text.size();
        if (i == slots_.size()) return at == name_.size();
        const std::size_t key = std::size_t(i) * std::size_t(name_.size() + 1) + std::size_t(at);
        if (failed_[key]) return false;
        const bool ok = slots_.at(i) ? formatFrom(i, at) : timeFrom(i, at);
        if (!ok) failed_[key] = true;
        return ok;
    }
    // The format the last successful match found in its format slot.
    QString format;

private:
    bool formatFrom(qsizetype i, qsizetype at) {
        for (const char16_t* f : formats_) {
            const QStringView candidate(f);
            if (name_.mid(at).startsWith(candidate) && from(i + 1, at + candidate.size())) {
                format = candidate.toString();
                return true;
            }
        }
        return false;
    }
    // A time holds a digit and is its own word: "screenshot from" does not take "screenshot fromage 1".
    bool timeFrom(qsizetype i, qsizetype at) {
        const QString& before = texts_.at(i);
        const QString& after = texts_.at(i + 1);
        if (at < name_.size() && !before.isEmpty() && isLetter(before.back()) && isLetter(name_.at(at))) return false;
        bool digit = false;
        for (qsizetype end = at + 1; end <= name_.size(); ++end) {
            digit = digit || name_.at(end - 1).isDigit();
            if (!digit) continue;
            if (!after.isEmpty() && isLetter(after.front()) && isLetter(name_.at(end - 1))) continue;
            if (from(i + 1, end)) return true;
        }
        return false;
    }

    const QStringList& texts_;
    const QList<bool>& slots_;
    std::span<const char16_t* const> formats_;
    QStringView name_;
    std::vector<bool> failed_;
};

} // namespace

CaptureNameRule::CaptureNameRule(const DesktopCaptureNames& names)
    : screenshots_(patternsOf(names.screenshots, screenshotFormats)),
      screencasts_(patternsOf(names.screencasts, screencastFormats)) {
    const auto inner = [](const Pattern& p) { return p.wholeName; };
    innerFormats_ = std::any_of(screenshots_.begin(), screenshots_.end(), inner) ||
                    std::any_of(screencasts_.begin(), screencasts_.end(), inner);
}

QList<CaptureNameRule::Pattern> CaptureNameRule::patternsOf(const QStringList& names, Formats formats) {
    // printf and date placeholders: "%s", "%d", "%t", "%1$s", "%Id" (digits of the locale); "%%" is a "%".
    static const QRegularExpression placeholder(QStringLiteral("%%|%(?:[0-9]+\\$)?[-#0'I+]*[0-9]*([a-zA-Z])"));
    // A format written out after a dot: "….webm аҟынтә" keeps the file's format inside the name.
    QStringList alternatives;
    for (const char16_t* f : formats) alternatives << QRegularExpression::escape(QString::fromUtf16(f));
    const QRegularExpression writtenFormat(QStringLiteral("\\.(?:%1)(?![\\p{L}\\p{N}])").arg(alternatives.join(u'|')),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trailingExtension(QStringLiteral("\\.[A-Za-z0-9]+$"));

    QList<Pattern> patterns;
    for (const QString& name : names) {
        // The template with each placeholder replaced by the mark of its slot: a string placeholder
        // after a dot is the file's format ("….%s"), any other one a time or a counter.
        QString marked;
        qsizetype at = 0;
        for (auto it = placeholder.globalMatch(name); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            marked += QStringView(name).mid(at, m.capturedStart() - at);
            at = m.capturedEnd();
            if (m.capturedLength(1) == 0) marked += u'%';
            else marked += (m.capturedView(1) == u"s" && marked.endsWith(u'.')) ? kFormatMark : kTimeMark;
        }
        marked += QStringView(name).mid(at);
        marked.replace(writtenFormat, QString(u'.') + kFormatMark);
        // The template's own extension is not part of the base name it is compared with.
        bool extensionCut = true;
        if (marked.endsWith(QString(u'.') + kFormatMark)) marked.chop(2);
        else if (const auto m = trailingExtension.match(marked); m.hasMatch()) marked.truncate(m.capturedStart());
        else extensionCut = false;

        Pattern p;
        QString text;
        for (const QChar c : CaptureClassifier::normalized(marked)) {
            if (c != kTimeMark && c != kFormatMark) {
                text += c;
                continue;
            }
            p.texts << text;
            p.formatSlots << (c == kFormatMark);
            text.clear();
        }
        p.texts << text;
        p.word = p.formatSlots.isEmpty();
        // A time takes the blanks around it: "Capture d’écran du %s" takes "Capture d’écran du2026".
        for (qsizetype i = 0; i < p.formatSlots.size(); ++i) {
            if (p.formatSlots.at(i)) continue;
            if (p.texts[i].endsWith(u' ')) p.texts[i].chop(1);
            if (p.texts[i + 1].startsWith(u' ')) p.texts[i + 1].remove(0, 1);
        }
        // A template of times alone would take any name with a digit.
        if (std::none_of(p.texts.begin(), p.texts.end(),
                         [](const QString& t) { return std::any_of(t.begin(), t.end(), isLetter); }))
            continue;
        p.wholeName = !extensionCut && p.formatSlots.contains(true);
        if (!patterns.contains(p)) patterns.append(p);
    }
    return patterns;
}

QString CaptureNameRule::formatOf(const QList<Pattern>& patterns, Formats formats, QStringView path) {
    const QString extension = CaptureClassifier::lowercaseExtension(path);
    const bool saved = contains(formats, extension);
    const QString base = saved ? CaptureClassifier::normalizedBaseName(path) : QString();
    QString whole;
    for (const Pattern& p : patterns) {
        if (!p.wholeName && !saved) continue;
        if (p.wholeName && whole.isEmpty()) whole = CaptureClassifier::normalizedName(path);
        const QString& name = p.wholeName ? whole : base;
        if (p.word) {
            const QString& w = p.texts.front();
            if (name == w || (name.startsWith(w) && name.size() > w.size() && name.at(w.size()) == u' ')) return extension;
            continue;
        }
        SlotMatcher matcher(p.texts, p.formatSlots, formats, name);
        if (matcher.from(0, 0)) return p.wholeName ? matcher.format : extension;
    }
    return {};
}

QString CaptureNameRule::screenshotFormat(QStringView path) const {
    return formatOf(screenshots_, screenshotFormats, path);
}

QString CaptureNameRule::screencastFormat(QStringView path) const {
    return formatOf(screencasts_, screencastFormats, path);
}

} // namespace kv

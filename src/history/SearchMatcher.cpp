#include "history/SearchMatcher.h"

#include <QVarLengthArray>

#include <cstdint>

namespace kv {

namespace {

// `text` lower-cased as QString::toLower does it, letter by letter: the default mapping of each
// letter on its own, in which one letter (U+0130) becomes two. Short texts take no allocation.
using LoweredText = QVarLengthArray<char16_t, 256>;
void lowerInto(QStringView text, LoweredText& out) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (c == 0x130) {
            out.append(u'i');
            out.append(u'\u0307');
            continue;
        }
        const char32_t lower = QChar::toLower(c);
        if (QChar::requiresSurrogates(lower)) {
            out.append(QChar::highSurrogate(lower));
            out.append(QChar::lowSurrogate(lower));
        } else {
            out.append(char16_t(lower));
        }
    }
}

} // namespace

bool containsLowered(QStringView text, QStringView needle) {
    // Texts of plain ASCII, by far the most common, are compared letter by letter without making a
    // lower-cased copy.
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        LoweredText lowered;
        lowerInto(text, lowered);
        return QStringView(lowered.constData(), lowered.size()).contains(needle);
    }
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i + needle.size() <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < needle.size() && lower(text[i + j].unicode()) == needle[j].unicode()) ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

const QString& shownName(const WatchEvent& e) {
    static const QString unknown = QStringLiteral("Unknown");
    if (e.appName) return *e.appName;
    if (e.title) return *e.title;
    if (e.bundleID) return *e.bundleID;
    return unknown;
}

bool holdsSearchText(const WatchEvent& e, const QString& needle) {
    return containsLowered(shownName(e), needle) || (e.bundleID && containsLowered(*e.bundleID, needle)) ||
           (e.detail && containsLowered(*e.detail, needle));
}

SearchMatcher::SearchMatcher(QString needle) : needle_(std::move(needle)) {
    if (!needle_.isEmpty()) slots_ = std::make_unique<std::array<Slot, std::size_t(1) << kSlotBits>>();
}

bool SearchMatcher::contains(const QString& text) {
    // Texts live at least 16 bytes apart: the bits below carry nothing.
    const auto at = std::uintptr_t(&text);
    Slot& slot = (*slots_)[std::size_t((std::uint64_t(at >> 4) * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits))];
    if (slot.text != &text) slot = Slot{&text, containsLowered(text, needle_)};
    return slot.found;
}

bool SearchMatcher::passes(const WatchEvent& e, const HistoryFilter& filter) {
    if (!filter.admits(e)) return false;
    if (needle_.isEmpty()) return true;
    return contains(shownName(e)) || (e.bundleID && contains(*e.bundleID)) || (e.detail && contains(*e.detail));
}

} // namespace kv

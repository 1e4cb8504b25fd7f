/*
 * A cursor moves once over the bytes and each reading step reports success or failure, so the
 * first failure ends the whole read. Arrays and objects hand each element or member to a callable,
 * which lets one reader either check a text while keeping nothing or pick out the strings a caller
 * wants. The callers then ask for the end of the text, since a good value followed by more bytes
 * is no JSON text. QJsonDocument is given only text that has passed this check.
 */
#include "sources/StrictJson.h"

#include "records/JsonText.h"

#include <cstring>
#include <string>
#include <utility>

namespace kv::strictjson {

namespace {

// Bounds the recursion through value(), array() and object(), so deeply nested input fails rather
// than using up the stack. Level 512 is still read; level 513 fails.
constexpr int kMaxDepth = 512;

// Works on borrowed bytes, so the text must outlive the reader. After a failure the position and
// depth are left as they stand, and the reader is not used again.
class Reader {
public:
    // `loneSurrogates`: accept an escaped surrogate half without its other half, as RFC 8259's grammar
    // does (its text would be no Unicode text, so the sensor feed's readers refuse it).
    explicit Reader(QByteArrayView text, bool loneSurrogates = false)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()),
          loneSurrogates_(loneSurrogates) {}

    void skipBlanks() {
        while (p_ < end_ && jsontext::isBlank(*p_)) ++p_;
    }
    bool atEnd() {
        skipBlanks();
        return p_ == end_;
    }
    bool peek(char c) const { return p_ < end_ && *p_ == static_cast<unsigned char>(c); }
    // Moves on only when the byte matches, so a failed take can be followed by another try at the
    // same place. Blanks are not skipped here; that is left to the callers.
    bool take(char c) {
        if (!peek(c)) return false;
        ++p_;
        return true;
    }

    // Reads one string; `out`, when given, receives its value in UTF-8.
    bool string(std::string* out) {
        if (!take('"')) return false;
        for (;;) {
            // Plain ASCII is gathered as a run and appended in one go. A multi-byte character ends
            // the run and is appended with it, then a new run starts.
            const unsigned char* run = p_;
            while (p_ < end_ && *p_ >= 0x20 && *p_ != '"' && *p_ != '\\' && *p_ < 0x80) ++p_;
            if (p_ < end_ && *p_ >= 0x80) {
                const int n = jsontext::utf8Sequence(p_, end_);
                if (n == 0) return false;
                p_ += n;
                if (out) out->append(reinterpret_cast<const char*>(run), p_ - run);
                continue;
            }
            if (out) out->append(reinterpret_cast<const char*>(run), p_ - run);
            if (p_ == end_ || *p_ < 0x20) return false;
            // Only a quote or a backslash can stand here: the quote closes the string, the
            // backslash hands over to escape().
            if (*p_++ == '"') return true;
            if (!escape(out)) return false;
        }
    }

    // Reads any value, keeping nothing.
    bool value() {
        skipBlanks();
        if (p_ == end_) return false;
        switch (*p_) {
        case '"': return string(nullptr);
        // Names are still read and checked as strings, but the callable ignores them and goes
        // straight to the value.
        case '{': return object([this](const std::string&) { return value(); });
        case '[': return array([this] { return value(); });
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
        }
    }

    bool enter() { return ++depth_ <= kMaxDepth; }
    void leave() { --depth_; }

    bool literal(const char* word) {
        if (!jsontext::startsWith(p_, end_, word)) return false;
        p_ += std::strlen(word);
        return true;
    }

    bool digits() {
        const unsigned char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

    // Reads the longest number and leaves what follows to the caller. For "01" it takes the 0 and
    // succeeds; the 1 left behind is neither a comma, a closing bracket nor the end, so the text
    // is refused there.
    bool number() {
        take('-');
        if (take('0')) {
        } else if (p_ < end_ && *p_ >= '1' && *p_ <= '9') {
            digits();
        } else {
            return false;
        }
        if (take('.') && !digits()) return false;
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }

    // An array whose elements `element` reads (after the blanks before each).
    template <typename Element>
    bool array(Element&& element) {
        if (!take('[') || !enter()) return false;
        skipBlanks();
        if (!take(']')) {
            // A comma always demands another element. In "[1,]" the element reader meets the
            // closing bracket and fails, so a trailing comma is refused.
            do {
                skipBlanks();
                if (!element()) return false;
                skipBlanks();
            } while (take(','));
            if (!take(']')) return false;
        }
        leave();
        return true;
    }

    // An object; `member` gets each name (in UTF-8) and reads its value.
    template <typename Member>
    bool object(Member&& member) {
        if (!take('{') || !enter()) return false;
        skipBlanks();
        if (!take('}')) {
            std::string name;
            do {
                skipBlanks();
                // One buffer serves all names of the object, so a callable that wants to keep a
                // name must copy it.
                name.clear();
                if (!string(&name)) return false;
                skipBlanks();
                if (!take(':')) return false;
                skipBlanks();
                if (!member(std::as_const(name))) return false;
                skipBlanks();
            } while (take(','));
            if (!take('}')) return false;
        }
        leave();
        return true;
    }

private:
    bool hex4(char32_t& v) {
        if (end_ - p_ < 4) return false;
        const long value = jsontext::hex4(p_);
        if (value < 0) return false;
        p_ += 4;
        v = static_cast<char32_t>(value);
        return true;
    }

    // The escape after a backslash.
    bool escape(std::string* out) {
        if (p_ == end_) return false;
        const unsigned char letter = *p_++;
        if (const char plain = jsontext::oneLetterEscape(letter)) {
            if (out) out->push_back(plain);
            return true;
        }
        if (letter != 'u') return false;
        char32_t cp;
        if (!hex4(cp)) return false;
        // In this mode even a proper pair is taken as two separate halves. The bytes appended for
        // a half are not valid UTF-8, which does no harm here: isJsonText() discards both names
        // and values.
        if (cp >= 0xD800 && cp <= 0xDFFF && loneSurrogates_) {
            if (out) appendUtf8(*out, cp); // each half as it stands: only the grammar is checked
            return true;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false; // a low surrogate without its high half
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out) appendUtf8(*out, cp);
        return true;
    }

    // The first byte tells the length and each later one carries six bits: U+20AC becomes E2 82
    // AC.
    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    const unsigned char* p_;
    const unsigned char* end_;
    bool loneSurrogates_;
    int depth_ = 0;
};

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

bool isJsonText(QByteArrayView text) {
    Reader r(text, true);
    return r.value() && r.atEnd();
}

std::optional<QJsonDocument> document(QByteArrayView text) {
    constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
    // One mark is dropped before the check because the reader does not count it as a blank; a
    // second one makes the text fail.
    if (text.startsWith(kByteOrderMark)) text = text.sliced(kByteOrderMark.size());
    if (!isJsonText(text)) return std::nullopt;
    // In a JSON text these bytes can only stand in a string, where their escape means the same.
    QByteArray bytes = text.toByteArray();
    // The check above must come first: it proves that these bytes are a whole character inside a
    // string and that no unfinished escape stands before them, so putting in the escape cannot
    // change the structure.
    if (bytes.contains(kByteOrderMark)) bytes.replace(kByteOrderMark, QByteArrayView("\\ufeff"));
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return doc;
}

std::optional<QStringList> stringArray(QByteArrayView text) {
    Reader r(text);
    // array() expects the bracket at once, unlike value(), which skips leading blanks itself.
    r.skipBlanks();
    QStringList items;
    std::string item;
    const bool ok = r.array([&] {
        item.clear();
        if (!r.string(&item)) return false; // not a string, or not JSON at all
        items.append(fromUtf8(item));
        return true;
    });
    if (!ok || !r.atEnd()) return std::nullopt;
    return items;
}

std::optional<QString> objectStringMember(QByteArrayView text, std::string_view name) {
    Reader r(text);
    r.skipBlanks();
    std::optional<std::string> found;
    const bool ok = r.object([&](const std::string& key) {
        if (key != name) return r.value();
        if (!r.peek('"')) {
            // A later member of the same name with another type wipes out an earlier string, so
            // {"a":"x","a":1} gives nothing for "a".
            found.reset();
            return r.value();
        }
        // Starts from an empty string again; otherwise a repeated name would append to the earlier
        // value and give "xy" instead of "y".
        found.emplace();
        return r.string(&*found);
    });
    if (!ok || !r.atEnd() || !found) return std::nullopt;
    return fromUtf8(*found);
}

} // namespace kv::strictjson

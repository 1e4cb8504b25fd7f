#include "sources/StrictJson.h"

#include <cstring>
#include <string>
#include <utility>

namespace kv::strictjson {

namespace {

constexpr int kMaxDepth = 512;

class Reader {
public:
    explicit Reader(QByteArrayView text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

    void skipBlanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    bool atEnd() {
        skipBlanks();
        return p_ == end_;
    }
    bool peek(char c) const { return p_ < end_ && *p_ == static_cast<unsigned char>(c); }
    bool take(char c) {
        if (!peek(c)) return false;
        ++p_;
        return true;
    }

    // Reads one string; `out`, when given, receives its value in UTF-8.
    bool string(std::string* out) {
        if (!take('"')) return false;
        for (;;) {
            const unsigned char* run = p_;
            while (p_ < end_ && *p_ >= 0x20 && *p_ != '"' && *p_ != '\\' && *p_ < 0x80) ++p_;
            if (p_ < end_ && *p_ >= 0x80) {
                if (!utf8Sequence()) return false;
                if (out) out->append(reinterpret_cast<const char*>(run), p_ - run);
                continue;
            }
            if (out) out->append(reinterpret_cast<const char*>(run), p_ - run);
            if (p_ == end_ || *p_ < 0x20) return false;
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
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool digits() {
        const unsigned char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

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
    // One multi-byte UTF-8 sequence as RFC 3629 allows it: no overlong forms, no surrogates, nothing
    // above U+10FFFF.
    bool utf8Sequence() {
        const unsigned char b0 = *p_;
        int more;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            more = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            more = 2;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            more = 3;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (end_ - p_ <= more) return false;
        if (p_[1] < lo || p_[1] > hi) return false;
        for (int i = 2; i <= more; ++i)
            if (p_[i] < 0x80 || p_[i] > 0xBF) return false;
        p_ += more + 1;
        return true;
    }

    bool hex4(char32_t& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *p_++;
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = (v << 4) | static_cast<char32_t>(d);
        }
        return true;
    }

    // The escape after a backslash.
    bool escape(std::string* out) {
        if (p_ == end_) return false;
        char plain = 0;
        switch (*p_++) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            char32_t cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false; // a low surrogate without its high half
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                char32_t low;
                if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out) appendUtf8(*out, cp);
            return true;
        }
        default: return false;
        }
        if (out) out->push_back(plain);
        return true;
    }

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
    int depth_ = 0;
};

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

std::optional<QStringList> stringArray(QByteArrayView text) {
    Reader r(text);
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
            found.reset();
            return r.value();
        }
        found.emplace();
        return r.string(&*found);
    });
    if (!ok || !r.atEnd() || !found) return std::nullopt;
    return fromUtf8(*found);
}

} // namespace kv::strictjson

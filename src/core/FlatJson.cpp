/*
 * Reads a JSON array of small objects in one pass, handing each object to a callback as soon as it
 * is complete. The read functions share one cursor, p_, which moves towards end_, and each returns
 * false at the first thing it doesn't accept, which ends the whole read. Strings are decoded into
 * text_, and objects are kept in objects_ with the record first and its nested objects behind it.
 * Both are emptied before the next record, so the callback must copy what it wants to keep. A
 * refusal doesn't prove the JSON is bad: HistoryFiles::decodeEvents then tries the general reader.
 */
#include "core/FlatJson.h"

#include <cstring>

namespace kv::json {

namespace {

// The four blanks JSON allows between tokens, whatever the locale.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A byte that stands for itself inside a string: printable ASCII other than '"' and '\'.
bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 bytes after the first have 10 as their top two bits, 0x80 to 0xBF.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

// A linear search; a name that isn't there gives a default FlatValue rather than an error.
FlatValue FlatObject::value(QLatin1StringView name) const {
    FlatValue v;
    for (int i = 0; i < count_; ++i) {
        const Member& m = members_[i];
        if (m.name != name) continue;
        v.type_ = m.type;
        v.boolean_ = m.boolean;
        v.integer_ = m.integer;
        // The view is made only now, from an offset, because text_ may have moved while later
        // strings of the record were added to it.
        if (m.type == FlatValue::Type::string)
            v.text_ = QStringView(reader_->text_.data() + m.textAt, m.textSize);
        if (m.type == FlatValue::Type::object) v.object_ = &reader_->objects_[m.object];
        break;
    }
    return v;
}

// True only when the whole text is one array and `record` accepted every object. Records before a
// failure have already been handed over, so the caller must drop them when this returns false.
bool FlatArrayReader::read(QByteArrayView text, const std::function<bool(const FlatObject&)>& record) {
    p_ = text.data();
    end_ = p_ + text.size();
    objects_.clear();
    objects_.reserve(kMaxObjects); // never more: the members refer into it while it is filled
    skipSpace();
    if (p_ == end_ || *p_ != '[') return false;
    ++p_;
    skipSpace();
    if (p_ != end_ && *p_ == ']') {
        ++p_;
    } else {
        for (;;) {
            text_.clear();
            objects_.clear();
            // The record itself is always object 0; nested objects are appended after it.
            objects_.emplace_back();
            if (!readObject(0, 0) || !record(objects_.front())) return false;
            skipSpace();
            if (p_ == end_) return false;
            const char c = *p_++;
            if (c == ']') break;
            if (c != ',') return false;
            // After a comma another object must follow, so "[{},]" is refused when readObject
            // meets the bracket.
            skipSpace();
        }
    }
    // Only blanks may follow the closing bracket.
    skipSpace();
    return p_ == end_;
}

// Fills the object already placed at `index`, with the cursor on its opening brace. `depth` is 0
// for the record and 1 for an object inside it.
bool FlatArrayReader::readObject(int index, int depth) {
    if (p_ == end_ || *p_ != '{') return false;
    ++p_;
    objects_[index].reader_ = this;
    skipSpace();
    if (p_ != end_ && *p_ == '}') {
        ++p_;
        return true;
    }
    for (;;) {
        // This reference is held while readValue may append to objects_, which is why the list
        // must not outgrow the room reserved in read().
        FlatObject& o = objects_[index];
        if (o.count_ == FlatObject::kMaxMembers) return false;
        FlatObject::Member& m = o.members_[o.count_];
        m = FlatObject::Member{};
        if (!readName(m.name)) return false;
        for (int i = 0; i < o.count_; ++i)
            if (o.members_[i].name == m.name) return false; // QJsonObject would keep only the last
        skipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        skipSpace();
        if (!readValue(m, depth)) return false;
        // Counted only once its value is read, so the duplicate check above compares the new name
        // with finished members only.
        ++o.count_;
        skipSpace();
        if (p_ == end_) return false;
        const char c = *p_++;
        if (c == '}') return true;
        if (c != ',') return false;
        skipSpace();
    }
}

bool FlatArrayReader::readValue(FlatObject::Member& m, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
    case '"':
        m.type = FlatValue::Type::string;
        return readString(m.textAt, m.textSize);
    case 't':
        m.type = FlatValue::Type::boolean;
        m.boolean = true;
        return readLiteral(QLatin1StringView("true"));
    case 'f':
        m.type = FlatValue::Type::boolean;
        return readLiteral(QLatin1StringView("false"));
    case 'n':
        m.type = FlatValue::Type::null;
        return readLiteral(QLatin1StringView("null"));
    case '{': {
        // Only the record may hold objects, one level deep, and the limit on their number counts
        // the record too. Going past it would outgrow the reserved room.
        if (depth > 0 || objects_.size() == kMaxObjects) return false;
        m.type = FlatValue::Type::object;
        // The size before the append is the index the new object gets.
        m.object = int(objects_.size());
        objects_.emplace_back();
        return readObject(m.object, depth + 1);
    }
    // Anything else must be an integer. An array ends up here as well and is refused, since '[' is
    // not a digit.
    default:
        m.type = FlatValue::Type::integer;
        return readInteger(m.integer);
    }
}

// The name is a view straight into the input, with nothing copied, so the input must outlive its
// use.
bool FlatArrayReader::readName(QLatin1StringView& name) {
    if (p_ == end_ || *p_ != '"') return false;
    const char* start = ++p_;
    while (p_ != end_ && isPlain(static_cast<unsigned char>(*p_))) ++p_;
    if (p_ == end_ || *p_ != '"') return false; // an escape or a byte beyond ASCII: not ours to read
    name = QLatin1StringView(start, p_ - start);
    ++p_;
    return true;
}

// Appends the decoded string to text_ and reports where it starts and its length, both in UTF-16
// units, not bytes.
bool FlatArrayReader::readString(qsizetype& at, qsizetype& size) {
    ++p_; // the opening quote
    at = qsizetype(text_.size());
    for (;;) {
        // A run of plain ASCII, widened in one go.
        const char* run = p_;
        while (p_ != end_ && isPlain(static_cast<unsigned char>(*p_))) ++p_;
        if (p_ != run) {
            const std::size_t from = text_.size();
            text_.resize(from + std::size_t(p_ - run));
            char16_t* out = text_.data() + from;
            for (const char* c = run; c != p_; ++c) *out++ = char16_t(static_cast<unsigned char>(*c));
        }
        if (p_ == end_) return false;
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            size = qsizetype(text_.size()) - at;
            return true;
        }
        if (c == '\\') {
            // The backslash and the character after it must both be there before p_[1] is read.
            if (end_ - p_ < 2) return false;
            const char e = p_[1];
            p_ += 2;
            switch (e) {
            case '"': text_.push_back(u'"'); break;
            case '\\': text_.push_back(u'\\'); break;
            case '/': text_.push_back(u'/'); break;
            case 'b': text_.push_back(u'\b'); break;
            case 'f': text_.push_back(u'\f'); break;
            case 'n': text_.push_back(u'\n'); break;
            case 'r': text_.push_back(u'\r'); break;
            case 't': text_.push_back(u'\t'); break;
            case 'u': {
                // One UTF-16 unit per escape, as written: a pair stays a pair, a lone half stays alone.
                if (end_ - p_ < 4) return false;
                int unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(p_[i]);
                    if (h < 0) return false;
                    unit = unit << 4 | h;
                }
                p_ += 4;
                text_.push_back(char16_t(unit));
                break;
            }
            default: return false;
            }
            continue;
        }
        if (c < 0x80) return false; // a raw control character
        // UTF-8 beyond ASCII, strictly: no overlong forms, no surrogates, nothing past U+10FFFF.
        const auto b = [&](int i) { return static_cast<unsigned char>(p_[i]); };
        char32_t cp = 0;
        int n = 0;
        // The first byte gives the length. 0xC0 and 0xC1 could only begin overlong ASCII, 0x80 to
        // 0xBF can't begin a character, and 0xF5 upwards would lie past U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
        } else {
            return false;
        }
        // Checked before b() looks ahead, so a character cut off by the end of the input is never
        // read past it.
        if (end_ - p_ < n) return false;
        for (int i = 1; i < n; ++i)
            if (!isContinuation(b(i))) return false;
        if (n == 2) {
            // For example, C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
            cp = char32_t(c & 0x1F) << 6 | (b(1) & 0x3F);
        } else if (n == 3) {
            // E0 followed by less than A0 is an overlong form of something below U+0800; ED
            // followed by A0 or more is a surrogate.
            if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return false;
            cp = char32_t(c & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        } else {
            // F0 followed by less than 90 would fit in three bytes; F4 followed by 90 or more is
            // past U+10FFFF.
            if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return false;
            cp = char32_t(c & 0x07) << 18 | char32_t(b(1) & 0x3F) << 12 | char32_t(b(2) & 0x3F) << 6 |
                 (b(3) & 0x3F);
        }
        p_ += n;
        if (cp < 0x10000) {
            text_.push_back(char16_t(cp));
        } else {
            // Split into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D and lower
            // ten bits 0x200 give D83D DE00.
            cp -= 0x10000;
            text_.push_back(char16_t(0xD800 | (cp >> 10)));
            text_.push_back(char16_t(0xDC00 | (cp & 0x3FF)));
        }
    }
}

// Stops at the first non-digit and leaves it to the caller: in "12a" it reads 12, and readObject
// then refuses the 'a'. `value` is set only on success.
bool FlatArrayReader::readInteger(qint64& value) {
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    const char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    const qsizetype n = p_ - digits;
    // 18 digits always fit; a leading zero, a fraction or an exponent is left to the general reader.
    if (n == 0 || n > 18 || (n > 1 && *digits == '0')) return false;
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
    qint64 v = 0;
    for (const char* c = digits; c != p_; ++c) v = v * 10 + (*c - '0');
    value = negative ? -v : v;
    return true;
}

// Compares just the length of the word; "trueish" passes here and fails in readObject, which wants
// a comma or a brace next.
bool FlatArrayReader::readLiteral(QLatin1StringView word) {
    if (end_ - p_ < word.size() || std::memcmp(p_, word.data(), std::size_t(word.size())) != 0) return false;
    p_ += word.size();
    return true;
}

void FlatArrayReader::skipSpace() {
    while (p_ != end_ && isSpace(*p_)) ++p_;
}

} // namespace kv::json

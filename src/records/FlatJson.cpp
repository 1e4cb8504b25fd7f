/*
 * Parses the array in one forward pass, with p_ as the cursor that every read function advances.
 * For each record, read empties the shared buffers, readObject fills a member table through
 * readName and readValue, and the callback then queries that table with FlatObject::value. Strings
 * are kept as offsets into text_ and nested objects as indexes into objects_, so a FlatObject and
 * the views taken from it hold only until the callback returns. A false from any step ends the
 * whole reading.
 */
#include "records/FlatJson.h"

#include "records/JsonText.h"

#include <cstring>

namespace kv::json {

namespace {

// A byte that stands for itself inside a string: printable ASCII other than '"' and '\'.
bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

} // namespace

FlatValue FlatObject::value(QLatin1StringView name) const {
    // Stays undefined when no name matches, which is how a missing member differs from one that
    // holds null.
    FlatValue v;
    for (int i = 0; i < count_; ++i) {
        const Member& m = members_[i];
        if (m.name != name) continue;
        v.type_ = m.type;
        v.boolean_ = m.boolean;
        v.integer_ = m.integer;
        if (m.type == FlatValue::Type::string) {
            // The view is made only on request, not while parsing: text_ may move as later strings
            // are appended, and the stored offset survives that.
            v.text_ = QStringView(reader_->text_.data() + m.textAt, m.textSize);
            v.pool_ = &reader_->pool_;
        }
        if (m.type == FlatValue::Type::object) v.object_ = &reader_->objects_[m.object];
        break;
    }
    return v;
}

bool FlatArrayReader::read(QByteArrayView text, const std::function<bool(const FlatObject&)>& record) {
    p_ = reinterpret_cast<const unsigned char*>(text.data());
    end_ = p_ + text.size();
    objects_.clear();
    objects_.reserve(kMaxObjects); // never more: the members refer into it while it is filled
    skipSpace();
    if (p_ == end_ || *p_ != '[') return false;
    ++p_;
    skipSpace();
    // An empty array succeeds without a single call to `record`.
    if (p_ != end_ && *p_ == ']') {
        ++p_;
    } else {
        for (;;) {
            text_.clear();
            // Clearing keeps the reserved capacity, so adding objects below still never moves the
            // ones already there.
            objects_.clear();
            objects_.emplace_back();
            if (!readObject(0, 0) || !record(objects_.front())) return false;
            skipSpace();
            if (p_ == end_) return false;
            const unsigned char c = *p_++;
            if (c == ']') break;
            if (c != ',') return false;
            // After a comma the loop demands another object, so a trailing comma as in "[{},]"
            // fails in readObject.
            skipSpace();
        }
    }
    skipSpace();
    // Only blanks may follow the closing bracket. By now `record` has seen every object, so on
    // false the caller has to discard what it gathered.
    return p_ == end_;
}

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
        // This reference and `m` stay in use while readValue may append a nested object, which
        // works only because objects_ never reallocates.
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
        // Counted only once its value is complete, so the duplicate check above does not compare
        // the new name with itself.
        ++o.count_;
        skipSpace();
        if (p_ == end_) return false;
        const unsigned char c = *p_++;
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
        return readLiteral("true");
    case 'f':
        // The flag is already false from the reset in readObject.
        m.type = FlatValue::Type::boolean;
        return readLiteral("false");
    case 'n':
        m.type = FlatValue::Type::null;
        return readLiteral("null");
    case '{': {
        // The record is at depth 0 and its objects at depth 1, so an object inside those is
        // refused. The count limit keeps objects_ within its reservation.
        if (depth > 0 || objects_.size() == kMaxObjects) return false;
        m.type = FlatValue::Type::object;
        // The index is taken before the append: with only the record present, the first nested
        // object gets 1.
        m.object = int(objects_.size());
        objects_.emplace_back();
        return readObject(m.object, depth + 1);
    }
    // Everything else lands here too, such as '[', and fails in readInteger for want of a digit.
    default:
        m.type = FlatValue::Type::integer;
        return readInteger(m.integer);
    }
}

bool FlatArrayReader::readName(QLatin1StringView& name) {
    if (p_ == end_ || *p_ != '"') return false;
    const unsigned char* start = ++p_;
    while (p_ != end_ && isPlain(*p_)) ++p_;
    if (p_ == end_ || *p_ != '"') return false; // an escape or a byte beyond ASCII: not ours to read
    // Refers to the input bytes without copying them, so the input must stay alive while the
    // record is in use.
    name = QLatin1StringView(reinterpret_cast<const char*>(start), p_ - start);
    ++p_;
    return true;
}

bool FlatArrayReader::readString(qsizetype& at, qsizetype& size) {
    ++p_; // the opening quote
    // The strings of a record lie end to end: after "ab" at 0 with size 2, the next one starts at
    // 2.
    at = qsizetype(text_.size());
    for (;;) {
        // A run of plain ASCII, widened in one go.
        const unsigned char* run = p_;
        while (p_ != end_ && isPlain(*p_)) ++p_;
        if (p_ != run) {
            const std::size_t from = text_.size();
            text_.resize(from + std::size_t(p_ - run));
            // Taken after the resize, which may have moved the buffer.
            char16_t* out = text_.data() + from;
            for (const unsigned char* c = run; c != p_; ++c) *out++ = char16_t(*c);
        }
        if (p_ == end_) return false;
        const unsigned char c = *p_;
        if (c == '"') {
            ++p_;
            size = qsizetype(text_.size()) - at;
            return true;
        }
        if (c == '\\') {
            if (end_ - p_ < 2) return false;
            const unsigned char letter = p_[1];
            p_ += 2;
            if (const char plain = jsontext::oneLetterEscape(letter)) {
                text_.push_back(char16_t(plain));
                continue;
            }
            // One UTF-16 unit per \u escape, as written: a pair stays a pair, a lone half stays alone.
            if (letter != 'u' || end_ - p_ < 4) return false;
            const long unit = jsontext::hex4(p_);
            if (unit < 0) return false;
            p_ += 4;
            text_.push_back(char16_t(unit));
            continue;
        }
        if (c < 0x80) return false; // a raw control character
        char32_t cp = 0;
        const int n = jsontext::utf8Sequence(p_, end_, &cp);
        if (n == 0) return false;
        p_ += n;
        if (cp < 0x10000) {
            text_.push_back(char16_t(cp));
        } else {
            // Splits a code point above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is
            // 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
            // 0xDE00.
            cp -= 0x10000;
            text_.push_back(char16_t(0xD800 | (cp >> 10)));
            text_.push_back(char16_t(0xDC00 | (cp & 0x3FF)));
        }
    }
}

bool FlatArrayReader::readInteger(qint64& value) {
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    const unsigned char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    const qsizetype n = p_ - digits;
    // 18 digits always fit; a leading zero, a fraction or an exponent is left to the general reader.
    if (n == 0 || n > 18 || (n > 1 && *digits == '0')) return false;
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
    qint64 v = 0;
    for (const unsigned char* c = digits; c != p_; ++c) v = v * 10 + (*c - '0');
    // Negating cannot overflow, as 18 digits stay far below the limit of qint64 on either side.
    value = negative ? -v : v;
    return true;
}

bool FlatArrayReader::readLiteral(const char* word) {
    // Only the beginning is compared; for "truex" the leftover 'x' is refused by readObject, which
    // expects a comma or a closing brace.
    if (!jsontext::startsWith(p_, end_, word)) return false;
    p_ += std::strlen(word);
    return true;
}

void FlatArrayReader::skipSpace() {
    while (p_ != end_ && jsontext::isBlank(*p_)) ++p_;
}

} // namespace kv::json

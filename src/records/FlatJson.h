#pragma once
// A direct reader for a JSON array of flat records, such as the history file: each object is read
// straight from the bytes into a small table of members, without building a JSON document first.
//
// It reads only what it can read exactly as QJsonDocument would: strict JSON text, members with
// plain ASCII names, each name once, values that are strings, true, false, null, integers of up
// to 18 digits, or objects one level down. Anything else (an array value, a fraction or exponent,
// a raw control character in a string, an unknown escape, a repeated name, deeper nesting, a byte
// order mark, ...) makes it give up, and the caller reads the text the general way. So whatever
// it does read, it reads to the same values as QJsonDocument.
//
// FlatValue and FlatObject answer the subset of QJsonValue's and QJsonObject's interface that the
// record readers (records/JsonFields.h) use, so one record reader serves both.
#include "records/TextPool.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <vector>

namespace kv::json {

class FlatObject;
class FlatArrayReader;

class FlatValue {
public:
    enum class Type : quint8 { undefined, null, boolean, integer, string, object };

    FlatValue() = default;

    bool isUndefined() const { return type_ == Type::undefined; }
    bool isNull() const { return type_ == Type::null; }
    bool isBool() const { return type_ == Type::boolean; }
    // A JSON number: only integers are ever held.
    bool isDouble() const { return type_ == Type::integer; }
    bool isString() const { return type_ == Type::string; }
    bool isObject() const { return type_ == Type::object; }

    bool toBool() const { return isBool() && boolean_; }
    qint64 toInteger(qint64 otherwise = 0) const { return isDouble() ? integer_ : otherwise; }
    QString toString() const { return text_.toString(); }
    // The same text, shared with every equal text of the reading that was asked for this way.
    QString toSharedString() const { return pool_ ? pool_->get(text_) : toString(); }
    // The same, as an optional text whose block is shared too.
    SharedOptional<QString> toSharedText() const {
        return pool_ ? pool_->getShared(text_) : SharedOptional<QString>(toString());
    }
    // Valid while the reader is still on the record that holds the value.
    QStringView toStringView() const { return text_; }
    const FlatObject& toObject() const { return *object_; }

private:
    friend class FlatObject;
    Type type_ = Type::undefined;
    bool boolean_ = false;
    qint64 integer_ = 0;
    QStringView text_;
    const FlatObject* object_ = nullptr;
    TextPool* pool_ = nullptr;
};

class FlatObject {
public:
    static constexpr int kMaxMembers = 16;

    qsizetype size() const { return count_; }
    // The member's value, or an undefined value when the object has no such member.
    FlatValue value(QLatin1StringView name) const;

private:
    friend class FlatArrayReader;
    struct Member {
        QLatin1StringView name; // the name's bytes in the text
        FlatValue::Type type = FlatValue::Type::undefined;
        bool boolean = false;
        qint64 integer = 0;
        qsizetype textAt = 0, textSize = 0; // a string, decoded in the reader's buffer
        int object = -1;                     // an object, in the reader's list of objects
    };
    const FlatArrayReader* reader_ = nullptr;
    std::array<Member, kMaxMembers> members_{};
    int count_ = 0;
};

// Reads `text`, a JSON array of objects, handing each object to `record` in order. False when the
// text is not of the form described above, or when `record` answers false; `record` may then
// already have been called for the objects before.
class FlatArrayReader {
public:
    bool read(QByteArrayView text, const std::function<bool(const FlatObject&)>& record);

private:
    friend class FlatObject;
    static constexpr int kMaxObjects = 8; // one record and the objects inside it
    bool readObject(int index, int depth);
    bool readValue(FlatObject::Member& m, int depth);
    bool readName(QLatin1StringView& name);
    bool readString(qsizetype& at, qsizetype& size);
    bool readInteger(qint64& value);
    bool readLiteral(const char* word);
    void skipSpace();

    const unsigned char* p_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::vector<char16_t> text_;     // the strings of the current record, decoded
    std::vector<FlatObject> objects_; // the current record first, then the objects inside it
    mutable TextPool pool_;           // for the whole reading
};

} // namespace kv::json

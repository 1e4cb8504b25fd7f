/*
 * Tells whether the top value is a Boolean in one of two encodings, chosen by the "bplist" prefix
 * alone: bytes that start with it are not tried as XML when the binary reading fails. The binary
 * reader checks the trailer fields it uses before indexing with them. The XML reader walks tokens
 * and gives a value only once the whole document has parsed without error.
 */
#include "platform/PropertyList.h"

#include <QXmlStreamReader>

#include <cstdint>

namespace kv {

namespace {

std::uint64_t bigEndian(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Binary form: "bplist0x", objects, an offset table, and a 32-byte trailer that locates the top object.
std::optional<bool> binaryBoolean(const QByteArray& bytes) {
    constexpr std::uint64_t kHeader = 8, kTrailer = 32;
    const auto size = static_cast<std::uint64_t>(bytes.size());
    // The least is 42 bytes: header, one-byte object, one-byte offset, trailer. With 0x09 at 8 and
    // the table at 9, tableEnd is 10, the single entry reads 8 and data[8] gives true.
    if (size < kHeader + kTrailer + 2 || !bytes.startsWith("bplist0")) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const unsigned char* trailer = data + size - kTrailer;
    const int offsetSize = trailer[6];
    const std::uint64_t count = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    const std::uint64_t table = bigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = size - kTrailer;
    if (offsetSize < 1 || offsetSize > 8 || count == 0 || top >= count) return std::nullopt;
    // Dividing rather than multiplying keeps a huge count from overflowing; since top is below
    // count, the entry read next ends by tableEnd.
    if (table < kHeader || table >= tableEnd || (tableEnd - table) / offsetSize < count) return std::nullopt;
    const std::uint64_t offset = bigEndian(data + table + top * offsetSize, offsetSize);
    if (offset < kHeader || offset >= table) return std::nullopt;
    switch (data[offset]) {
    case 0x08: return false;
    case 0x09: return true;
    default: return std::nullopt;
    }
}

// Moves to the next start tag, passing over comments, a DOCTYPE and blank text; false at an end
// tag, other text, an error or the end.
bool nextElement(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) return true;
        if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid) return false;
        if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) return false;
    }
    return false;
}

// XML form: <plist version="1.0"><true/></plist> (the <plist> wrapper may be left out).
std::optional<bool> xmlBoolean(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    if (!nextElement(xml)) return std::nullopt;
    const bool wrapped = xml.name() == u"plist";
    if (wrapped && !nextElement(xml)) return std::nullopt;
    std::optional<bool> value;
    if (xml.name() == u"true") value = true;
    else if (xml.name() == u"false") value = false;
    else return std::nullopt;
    if (xml.readNext() != QXmlStreamReader::EndElement) return std::nullopt; // <true/> has no content
    if (wrapped && nextElement(xml)) return std::nullopt;                    // a second top value
    while (!xml.atEnd()) xml.readNext();
    // Errors further on, such as a second root element or a missing end tag, show only after
    // reading to the end.
    if (xml.hasError()) return std::nullopt;
    return value;
}

} // namespace

std::optional<bool> propertyListBoolean(const QByteArray& bytes) {
    if (bytes.startsWith("bplist")) return binaryBoolean(bytes);
    return xmlBoolean(bytes);
}

} // namespace kv

/*
 * Streams entries, capture records and string lists as JSON straight into a TextWriter. A Members
 * object brackets each JSON object: it opens the brace when constructed, puts the comma and name
 * before each value, and closes the brace when its scope ends. Member order comes only from the
 * order of the statements.
 */
#include "records/EventText.h"

namespace kv {

namespace {

// Writes the members of one object, each after a comma but the first.
class Members {
public:
    explicit Members(json::TextWriter& out) : out_(out) { out_.raw('{'); }
    ~Members() { out_.raw('}'); }

    // `quotedName` is the member's name in quotes, followed by the colon.
    template <std::size_t N>
    json::TextWriter& operator()(const char (&quotedName)[N]) {
        // The caller must write exactly one value through the returned writer before asking for
        // the next member. The name goes out raw, so it has to arrive quoted, with its colon and
        // nothing left to escape.
        if (!first_) out_.raw(',');
        first_ = false;
        out_.raw(quotedName);
        return out_;
    }

private:
    json::TextWriter& out_;
    bool first_ = true;
};

} // namespace

void writeCaptureFile(json::TextWriter& out, const CaptureFile& f) {
    // The statements follow the names' alphabetical order, which is also how QJsonObject orders
    // its keys; a new member belongs at its sorted place.
    Members m(out);
    m("\"byteCount\":").integer(f.byteCount);
    m("\"change\":").string(toString(f.change));
    if (f.createdAt) m("\"createdAt\":").date(*f.createdAt);
    m("\"evidence\":").string(f.evidence);
    m("\"fileType\":").string(f.fileType);
    m("\"kind\":").string(toString(f.kind));
    if (f.modifiedAt) m("\"modifiedAt\":").date(*f.modifiedAt);
    m("\"path\":").string(f.path);
    if (f.previousPath) m("\"previousPath\":").string(*f.previousPath);
}

void writeEntry(json::TextWriter& out, const WatchEvent& e) {
    Members m(out);
    if (e.appName) m("\"appName\":").string(*e.appName);
    if (e.bundleID) m("\"bundleID\":").string(*e.bundleID);
    // The argument is evaluated first, so the comma and name are out before the nested object
    // opens its brace, and that object is closed before the next member starts.
    if (e.captureFile) writeCaptureFile(m("\"captureFile\":"), *e.captureFile);
    if (e.detail) m("\"detail\":").string(*e.detail);
    if (e.device) m("\"device\":").string(toString(*e.device));
    if (e.end) m("\"end\":").date(*e.end);
    m("\"firstTime\":").boolean(e.firstTime);
    m("\"id\":").uuid(e.id);
    // The test is for presence, not truth: a held false is written as false, and only an empty
    // optional is left out.
    if (e.interrupted) m("\"interrupted\":").boolean(*e.interrupted);
    if (e.sensor) m("\"sensor\":").string(toString(*e.sensor));
    m("\"start\":").date(e.start);
    if (e.title) m("\"title\":").string(*e.title);
    m("\"whileAway\":").boolean(e.whileAway);
}

void writeStringArray(json::TextWriter& out, const QStringList& list) {
    out.raw('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0) out.raw(',');
        out.string(list[i]);
    }
    out.raw(']');
}

} // namespace kv

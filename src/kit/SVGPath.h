#pragma once
// Reads SVG path data into a vector path. Never fails: whatever cannot be read ends the parse,
// and the path built up to that point is the result.
#include <QPainterPath>
#include <QStringView>

namespace kv {

class SVGPath {
public:
    // What one parse produced and where it stopped reading.
    struct Result {
        QPainterPath path;
        qsizetype stoppedAt = 0; // index (UTF-16 units) of the first unread character
        bool complete = false;   // true when the whole input was read
    };

    static QPainterPath parse(QStringView data);
    static Result parseReporting(QStringView data);
};

} // namespace kv

/*
 * Parses path data in a single forward pass, one command per turn of the loop. Reader owns the
 * read position and turns text into numbers; the loop keeps the current point, the subpath's
 * start, the last control point and the previous command. Each command reads all its numbers
 * before it touches the path, so a failure leaves only whole commands behind. Every exit reports
 * where reading stopped and whether the input was used up.
 */
#include "kit/SVGPath.h"

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace kv {
namespace {

// One read position over the data, shared by the command loop and the number reader.
class Reader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit Reader(QStringView data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    qsizetype pos() const { return pos_; }

    // Only space, comma and line feed separate tokens.
    void skipSeparators() {
        while (!atEnd()) {
            const char16_t c = data_[pos_].unicode();
            if (c != u' ' && c != u',' && c != u'\n') return;
            ++pos_;
        }
    }

    // The code point at the read position and how many UTF-16 units it takes.
    char32_t peek(int* units = nullptr) const {
        // Reads without a bounds check, so callers test atEnd() first.
        const QChar c = data_[pos_];
        if (c.isHighSurrogate() && pos_ + 1 < data_.size() && data_[pos_ + 1].isLowSurrogate()) {
            if (units) *units = 2;
            return QChar::surrogateToUcs4(c, data_[pos_ + 1]);
        }
        if (units) *units = 1;
        return c.unicode();
    }

    bool peekIsLetter() const { return !atEnd() && QChar::isLetter(peek()); }

    char32_t take() {
        int units = 1;
        const char32_t c = peek(&units);
        pos_ += units;
        return c;
    }

    // Takes the longest run that looks like a number, then converts it. A second point or a later
    // sign ends the run, so "1.5.5" reads as 1.5 and .5, and "10-5" as 10 and -5. The characters
    // are consumed even when the conversion fails.
    std::optional<double> number() {
        skipSeparators();
        if (atEnd()) return std::nullopt;
        std::u32string text;
        const char32_t first = peek();
        if (first == U'-' || first == U'+') text += take();
        bool point = false;
        bool exponent = false;
        while (!atEnd()) {
            const char32_t c = peek();
            // Accepts numerals of any script, so that a foreign digit becomes part of the token
            // and makes convert() refuse it as a whole.
            if (QChar::isNumber(c)) {
                text += take();
            } else if (c == U'.' && !point && !exponent) {
                point = true;
                text += take();
            } else if ((c == U'e' || c == U'E') && !exponent) {
                exponent = true;
                text += take();
                // A sign is part of the number only right after the exponent letter, as in "1e-5".
                if (!atEnd() && (peek() == U'-' || peek() == U'+')) text += take();
            } else {
                break;
            }
        }
        return convert(text);
    }

private:
    // The whole text must be a decimal number in the C locale; other numerals fail. A value
    // beyond the range of a double still converts, rounded to zero or infinity like any other.
    static std::optional<double> convert(const std::u32string& text) {
        std::string ascii;
        ascii.reserve(text.size());
        for (char32_t c : text) {
            if (c > 0x7F) return std::nullopt;
            ascii += char(c);
        }
        // Created once and kept for the process; with it the decimal point is a full stop whatever
        // locale the program runs in.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        char* end = nullptr;
        const double value = strtod_l(ascii.c_str(), &end, cLocale);
        // Requiring the end of the text rejects partial numbers such as "1e", where strtod_l would
        // stop after the 1. Empty text covers a position where no number starts.
        if (ascii.empty() || end != ascii.c_str() + ascii.size()) return std::nullopt;
        return value;
    }

    QStringView data_;
    qsizetype pos_ = 0;
};

// Reflects the control point through the current point: control (2, 3) and current (5, 5) give (8,
// 7).
QPointF mirrored(QPointF control, QPointF current) { return 2 * current - control; }

} // namespace

QPainterPath SVGPath::parse(QStringView data) { return parseReporting(data).path; }

SVGPath::Result SVGPath::parseReporting(QStringView data) {
    Result result;
    QPainterPath& path = result.path;
    Reader in(data);
    QPointF current(0, 0);
    QPointF start(0, 0);
    // The control point of the curve just drawn, for S and T to mirror; none after any other command.
    std::optional<QPointF> lastControl;
    // Data that opens with numbers is therefore read as an absolute move.
    char32_t previous = U'M';

    // Input that ends in the middle of a command also stops at the end of the data; only
    // `complete` tells it apart from a full read.
    auto finish = [&](bool complete) {
        result.stoppedAt = in.pos();
        result.complete = complete;
        return result;
    };

    for (;;) {
        in.skipSeparators();
        if (in.atEnd()) return finish(true);

        const qsizetype commandStart = in.pos();
        // Without a letter the previous command runs again with new numbers.
        char32_t command = previous;
        if (in.peekIsLetter()) {
            command = in.take();
        } else if (previous == U'Z' || previous == U'z') {
            return finish(false);
        }
        const bool relative = command >= U'a' && command <= U'z';
        const char32_t upper = relative ? command - (U'a' - U'A') : command;
        // Lower-case commands measure from the current point, upper-case ones from zero, so the
        // cases below add origin without asking which applies.
        const QPointF origin = relative ? current : QPointF(0, 0);

        // Reads `count` numbers; any failure stops the parse with nothing of this command added.
        double n[6];
        auto read = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const auto v = in.number();
                if (!v) return false;
                n[i] = *v;
            }
            return true;
        };
        auto point = [&](int i) { return QPointF(n[i], n[i + 1]) + origin; };
        // Cleared ahead of the switch, so only the curve cases have to set it again.
        const std::optional<QPointF> previousControl = std::exchange(lastControl, std::nullopt);
        // With no curve just before, the control point falls back to the current point.
        auto reflected = [&] { return previousControl ? mirrored(*previousControl, current) : current; };

        switch (upper) {
        case U'M': {
            if (!read(2)) return finish(false);
            current = start = point(0);
            path.moveTo(current);
            break;
        }
        case U'L': {
            if (!read(2)) return finish(false);
            current = point(0);
            path.lineTo(current);
            break;
        }
        case U'H': {
            if (!read(1)) return finish(false);
            // Only x changes: from x = 10, "h5" leads to 15 and "H5" to 5.
            current.setX(n[0] + origin.x());
            path.lineTo(current);
            break;
        }
        case U'V': {
            if (!read(1)) return finish(false);
            current.setY(n[0] + origin.y());
            path.lineTo(current);
            break;
        }
        case U'C': {
            if (!read(6)) return finish(false);
            const QPointF c1 = point(0), c2 = point(2), end = point(4);
            path.cubicTo(c1, c2, end);
            lastControl = c2;
            current = end;
            break;
        }
        case U'S': {
            if (!read(4)) return finish(false);
            const QPointF c1 = reflected();
            const QPointF c2 = point(0), end = point(2);
            path.cubicTo(c1, c2, end);
            lastControl = c2;
            current = end;
            break;
        }
        case U'Q': {
            if (!read(4)) return finish(false);
            const QPointF c = point(0), end = point(2);
            path.quadTo(c, end);
            lastControl = c;
            current = end;
            break;
        }
        case U'T': {
            if (!read(2)) return finish(false);
            const QPointF c = reflected();
            const QPointF end = point(0);
            path.quadTo(c, end);
            lastControl = c;
            current = end;
            break;
        }
        case U'Z': {
            path.closeSubpath();
            // A relative command after Z without a new M measures from the subpath's start.
            current = start;
            break;
        }
        default:
            result.stoppedAt = commandStart; // the unknown letter itself stays unread
            result.complete = false;
            return result;
        }
        // Further pairs after a move are lines: "M 0 0 10 0" moves to (0, 0) and draws to (10, 0).
        // The case is kept, so pairs after m stay relative.
        previous = command == U'M' ? U'L' : command == U'm' ? U'l' : command;
    }
}

} // namespace kv

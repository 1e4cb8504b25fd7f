/*
 * Runs SVG path strings through the parser and compares what comes out with paths built by hand. A
 * table drives one parameterised test: each case holds the input, a function that draws the
 * expected path and whether the parse should reach the end. Both paths are turned into text by
 * dumpPath, so a mismatch shows up as two readable dumps. When the parser meets something it can't
 * read, it keeps what it has built so far and reports the position; two further tests pin down
 * that position.
 */
#include "PathDump.h"
#include "kit/SVGPath.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

using test::dumpPath;

struct Case {
    const char* name;
    QString data;
    // Draws into a fresh empty path. The calls must be the ones the parser is expected to make, so
    // a quadratic is written as quadTo here and not as its cubic equivalent.
    std::function<void(QPainterPath&)> expected;
    bool complete; // whether the parser read the whole input
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing case. It has to stay in the namespace of Case to be found.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SVGPathCases : public ::testing::TestWithParam<Case> {};

TEST_P(SVGPathCases, BuildsThePathAndStopsWhereItCannotRead) {
    const Case& c = GetParam();
    QPainterPath expected;
    c.expected(expected);
    const SVGPath::Result result = SVGPath::parseReporting(c.data);
    EXPECT_EQ(dumpPath(result.path), dumpPath(expected)) << c.name;
    EXPECT_EQ(result.complete, c.complete) << c.name;
    // Ties the short form to the reporting one: parse must give the same path, also for input that
    // stops early.
    EXPECT_EQ(dumpPath(SVGPath::parse(c.data)), dumpPath(result.path));
}

// The mirrored control point is twice the current point minus the last control. For "M0 0 Q10 10
// 20 0 T40 0" that is 2*20-10 = 30 and 2*0-10 = -10, hence quadTo(30, -10, 40, 0). Incomplete
// commands leave no trace in the expected path, while commands before them stay.
const Case kCases[] = {
    {"empty", "", [](QPainterPath&) {}, true},
    {"only separators", " ,\n, \n  ", [](QPainterPath&) {}, true},
    {"no separators around letters", "M10 20L30 40",
     [](QPainterPath& p) { p.moveTo(10, 20); p.lineTo(30, 40); }, true},
    {"commas and spaces", "M 10,20 L 30,40",
     [](QPainterPath& p) { p.moveTo(10, 20); p.lineTo(30, 40); }, true},
    {"incomplete line adds nothing", "M0 0 L10", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"tab is not a separator", "M0 0\tL10 10", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"carriage return is not a separator", "M0 0\r\nL10 10", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"arc stops the parse", "M0 0 L10 10 A5 5 0 0 1 20 20",
     [](QPainterPath& p) { p.moveTo(0, 0); p.lineTo(10, 10); }, false},
    {"relative after close", "m10 10 l5 0 z l0 5",
     [](QPainterPath& p) { p.moveTo(10, 10); p.lineTo(15, 10); p.closeSubpath(); p.lineTo(10, 15); }, true},
    {"T mirrors the Q control", "M0 0 Q10 10 20 0 T40 0",
     [](QPainterPath& p) { p.moveTo(0, 0); p.quadTo(10, 10, 20, 0); p.quadTo(30, -10, 40, 0); }, true},
    {"S after a line uses the current point", "M0 0 L10 10 S20 20 30 30",
     [](QPainterPath& p) { p.moveTo(0, 0); p.lineTo(10, 10); p.cubicTo(10, 10, 20, 20, 30, 30); }, true},
    {"S after C mirrors the second control", "M0 0 C0 10 10 10 10 0 S20 -10 20 0",
     [](QPainterPath& p) { p.moveTo(0, 0); p.cubicTo(0, 10, 10, 10, 10, 0); p.cubicTo(10, -10, 20, -10, 20, 0); }, true},
    {"S after Q mirrors the quadratic control", "M0 0 Q5 10 10 0 S20 10 20 0",
     [](QPainterPath& p) { p.moveTo(0, 0); p.quadTo(5, 10, 10, 0); p.cubicTo(15, -10, 20, 10, 20, 0); }, true},
    {"T after C mirrors the second control", "M0 0 C0 5 5 5 10 0 T20 0",
     [](QPainterPath& p) { p.moveTo(0, 0); p.cubicTo(0, 5, 5, 5, 10, 0); p.quadTo(15, -5, 20, 0); }, true},
    {"T after T keeps mirroring", "M0 0 T10 0 T20 0 Q25 5 30 0 T40 0 T50 0",
     [](QPainterPath& p) {
         // The first T has no curve before it, so its control is the current point (0, 0). The
         // second mirrors that about (10, 0) and gets (20, 0). After the Q with control (25, 5),
         // the next T gets (2*30-25, -5) = (35, -5), and the last one mirrors that mirrored point
         // into (2*40-35, 5) = (45, 5).
         p.moveTo(0, 0); p.quadTo(0, 0, 10, 0); p.quadTo(20, 0, 20, 0); p.quadTo(25, 5, 30, 0);
         p.quadTo(35, -5, 40, 0); p.quadTo(45, 5, 50, 0);
     }, true},
    {"close then a number stops", "M0 0 Z 5 5", [](QPainterPath& p) { p.moveTo(0, 0); p.closeSubpath(); }, false},
    {"exponents", "M1e1 2E-1", [](QPainterPath& p) { p.moveTo(10, 0.2); }, true},
    {"exponent without digits", "M1e 2", [](QPainterPath&) {}, false},
    {"second point reads as a new number", "M1.5.5", [](QPainterPath& p) { p.moveTo(1.5, 0.5); }, true},
    {"minus starts a new number", "M10-5", [](QPainterPath& p) { p.moveTo(10, -5); }, true},
    {"point after an exponent starts a new number", "M2e3.5", [](QPainterPath& p) { p.moveTo(2000, 0.5); }, true},
    {"leading point with sign", "M-.5 +.25", [](QPainterPath& p) { p.moveTo(-0.5, 0.25); }, true},
    {"trailing point", "M5. 1", [](QPainterPath& p) { p.moveTo(5, 1); }, true},
    {"numbers beyond a double's range still convert", "M1e-400 5 L-1e-310 1",
     [](QPainterPath& p) { p.moveTo(0, 5); p.lineTo(0, 1); }, true},
    {"lone sign", "M- 1", [](QPainterPath&) {}, false},
    {"lone point", "M0 0 L. 1", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"non-ASCII numeral", QStringLiteral("M0 0 L1\u0662 3"), [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"implicit line after move", "M 1 2 3 4", [](QPainterPath& p) { p.moveTo(1, 2); p.lineTo(3, 4); }, true},
    {"implicit relative line after move", "m 1 2 3 4", [](QPainterPath& p) { p.moveTo(1, 2); p.lineTo(4, 6); }, true},
    {"repeated line", "M0 0 L 1 2 3 4", [](QPainterPath& p) { p.moveTo(0, 0); p.lineTo(1, 2); p.lineTo(3, 4); }, true},
    {"data starting with a number", "3 4 5 6", [](QPainterPath& p) { p.moveTo(3, 4); p.lineTo(5, 6); }, true},
    {"H and V, absolute and relative", "M1 1 H5 V7 h-2 v-3",
     [](QPainterPath& p) { p.moveTo(1, 1); p.lineTo(5, 1); p.lineTo(5, 7); p.lineTo(3, 7); p.lineTo(3, 4); }, true},
    {"relative cubic offsets every pair", "M10 10 c1 2 3 4 5 6",
     [](QPainterPath& p) { p.moveTo(10, 10); p.cubicTo(11, 12, 13, 14, 15, 16); }, true},
    {"relative quadratic", "M10 10 q1 2 3 4", [](QPainterPath& p) { p.moveTo(10, 10); p.quadTo(11, 12, 13, 14); }, true},
    {"unknown letter", "M0 0 X1 1", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"stray exponent letter as a command", "M0 0 e5", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"non-Latin letter", QStringLiteral("M0 0 \u00c4 1 1"), [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"curve cut short adds nothing", "M0 0 C1 1 2 2", [](QPainterPath& p) { p.moveTo(0, 0); }, false},
    {"close after move is kept", "M1 1 L2 2 Z M5 5 L6 6 z",
     [](QPainterPath& p) { p.moveTo(1, 1); p.lineTo(2, 2); p.closeSubpath(); p.moveTo(5, 5); p.lineTo(6, 6); p.closeSubpath(); }, true},
    {"curve flag ends after a line", "M0 0 Q5 5 10 0 L20 0 T30 0",
     [](QPainterPath& p) { p.moveTo(0, 0); p.quadTo(5, 5, 10, 0); p.lineTo(20, 0); p.quadTo(20, 0, 30, 0); }, true},
};

// No name generator is given, so the tests are numbered by their place in the table. The case
// names contain spaces and commas, which test names may not have, and appear in the failure
// messages instead.
INSTANTIATE_TEST_SUITE_P(Table, SVGPathCases, ::testing::ValuesIn(kCases));

TEST(SVGPath, ReportsWhereItStopped) {
    EXPECT_EQ(SVGPath::parseReporting(u"M0 0 L10 10 A5 5").stoppedAt, 12); // at the A
    EXPECT_EQ(SVGPath::parseReporting(u"M0 0\tL10 10").stoppedAt, 4);      // at the tab
    // The trailing space is a separator and is consumed too, so a complete parse stops at 10, the
    // length of the string, and not after the last number.
    const auto whole = SVGPath::parseReporting(u"M1 2 L3 4 ");
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.stoppedAt, 10);
}

TEST(SVGPath, CloseFollowedByNumbersEndsInsteadOfLooping) {
    // Many numbers after Z: one pass must end the parse.
    QString data = "M0 0 L1 1 Z";
    for (int i = 0; i < 10000; ++i) data += " 1";
    const auto result = SVGPath::parseReporting(data);
    EXPECT_FALSE(result.complete);
    // "M0 0 L1 1 Z" takes up 0 to 10 and the first added space is 11, so 12 is the first number
    // after the Z. The parse has to give up there, without trying the other 9999.
    EXPECT_EQ(result.stoppedAt, 12);
}

} // namespace
} // namespace kv

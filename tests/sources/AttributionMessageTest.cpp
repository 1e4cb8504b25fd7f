/*
 * Pins down how sensor log text becomes a Snapshot. snapshotOfLine() takes one line of the tool's
 * output and gives no value for a line that is not an attribution message; parse() takes the
 * message text and gives either an activity, possibly empty, or unavailable when the text breaks
 * the grammar. The other tests hold the Key rules that the snapshot's set and its ordering rest
 * on: equality by canonical equivalence, a hash that agrees with it, and an order by the code
 * points of the text form.
 */
#include "sources/SensorLogMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kv;
using Key = SensorLogMonitor::Key;
using Snapshot = SensorLogMonitor::Snapshot;

namespace {

const QString P = QStringLiteral("Active activity attributions changed to ");

Snapshot act(std::initializer_list<Key> keys) { return Snapshot::activity(QSet<Key>(keys)); }
// Differs from act({}): an empty activity says that nothing is in use, while this says that the
// message could not be read.
const Snapshot unavailable = Snapshot::unavailable();

struct Case {
    const char* name;
    QString message;
    Snapshot expected;
};

std::string describe(const Snapshot& s) {
    if (!s.isActivity()) return "unavailable";
    std::string out = "activity{";
    // Goes through the ordered keys because a QSet has no fixed iteration order, which would make
    // failure messages vary between runs.
    for (const Key& k : s.orderedKeys()) out += k.id().toStdString() + ";";
    return out + "}";
}

} // namespace

TEST(AttributionMessage, ParsesTheGrammarStrictly) {
    // The entry cases follow one order of checks: a colon must be there, the kind must not be
    // empty, an unlisted kind is skipped with its value unseen, and a listed kind then has its
    // value checked. So "foo:" gives an empty activity, while "mic:" makes the message
    // unavailable. One bad entry spoils the whole message, even after a good one.
    const std::vector<Case> cases = {
        {"empty array", P + "[]", act({})},
        {"blanks around the array", P + " \t[ ] \r\n", act({})},
        {"two uses of one app", P + R"(["mic:com.a","cam:com.a"])",
         act({{Sensor::mic, "com.a"}, {Sensor::camera, "com.a"}})},
        {"every kind", P + R"(["mic:m","cam:c","loc:l","scr:s"])",
         act({{Sensor::mic, "m"}, {Sensor::camera, "c"}, {Sensor::location, "l"}, {Sensor::screen, "s"}})},
        {"value with further colons", P + R"(["mic:a:b"])", act({{Sensor::mic, "a:b"}})},
        {"System Services under loc", P + R"(["loc:System Services"])", act({{Sensor::location, "System Services"}})},
        {"duplicate entries", P + R"(["mic:com.a","mic:com.a"])", act({{Sensor::mic, "com.a"}})},
        {"escapes decoded", P + R"(["mic:com.\u0061\/x"])", act({{Sensor::mic, "com.a/x"}})},
        {"pair of surrogate escapes", P + R"(["mic:a\ud83d\ude00"])", act({{Sensor::mic, QString::fromUtf8("a\xF0\x9F\x98\x80")}})},

        // The prefix.
        {"message without \" to \"", QStringLiteral("Active activity attributions changed"), unavailable},
        {"no blank after to", QStringLiteral("Active activity attributions changed to[]"), unavailable},
        {"other text after changed", QStringLiteral("Active activity attributions changed: []"), unavailable},
        {"lower-case prefix", QStringLiteral("active activity attributions changed to []"), unavailable},
        {"empty message", QString(), unavailable},

        // Not one JSON array of strings.
        {"trailing text", P + R"(["mic:a"] x)", unavailable},
        {"two arrays", P + R"(["mic:a"][])", unavailable},
        {"trailing comma", P + R"(["mic:a",])", unavailable},
        {"object", P + "{}", unavailable},
        {"bare string", P + R"("mic:a")", unavailable},
        {"single quotes", P + "['mic:a']", unavailable},
        {"number element", P + "[1]", unavailable},
        {"null element", P + R"(["mic:a",null])", unavailable},
        {"nested array", P + R"([["mic:a"]])", unavailable},
        {"escaped lone high surrogate", P + R"(["mic:a\ud800"])", unavailable},
        {"escaped lone low surrogate", P + R"(["mic:\udc00a"])", unavailable},
        {"raw lone surrogate", P + "[\"mic:a" + QChar(0xD800) + "\"]", unavailable},
        {"raw control character", P + "[\"mic:a\x01\"]", unavailable},
        {"unknown escape", P + R"(["mic:\q"])", unavailable},
        {"nothing after the prefix", P, unavailable},

        // Entries, checked in a fixed order.
        {"known kind, empty value", P + R"(["mic:"])", unavailable},
        {"unlisted kind, empty value", P + R"(["foo:"])", act({})},
        {"empty kind", P + R"([":com.a"])", unavailable},
        {"no colon", P + R"(["mic"])", unavailable},
        {"empty entry", P + R"([""])", unavailable},
        {"upper-case kind skipped", P + R"(["MIC:com.a"])", act({})},
        {"whole word kind skipped", P + R"(["camera:com.a"])", act({})},
        {"skipped kind never examined", P + R"(["xyz:<private>","web:has blank","mic:com.a"])", act({{Sensor::mic, "com.a"}})},
        {"kind with a blank is unlisted", P + R"([" mic:com.a"])", act({})},
        {"empty kind after a skipped entry", P + R"(["foo:","::"])", unavailable},
        {"System Services under mic", P + R"(["mic:System Services"])", unavailable},
        {"System Services under cam", P + R"(["cam:System Services"])", unavailable},
        {"System Services under scr", P + R"(["scr:System Services"])", unavailable},
        {"System Services with a trailing blank", P + R"(["loc:System Services "])", unavailable},
        {"system services in lower case", P + R"(["loc:system services"])", unavailable},
        {"redacted value", P + R"(["mic:<private>"])", unavailable},
        {"angle bracket inside", P + R"(["cam:com.a<b"])", unavailable},
        {"valid then invalid", P + R"(["mic:com.a","cam:<private>"])", unavailable},
        {"tab", P + R"(["mic:a\tb"])", unavailable},
        {"line feed", P + R"(["mic:a\nb"])", unavailable},
        {"no-break space", P + R"(["mic:a\u00a0b"])", unavailable},
        {"line separator", P + R"(["mic:a\u2028b"])", unavailable},
        {"ideographic space", P + R"(["mic:a\u3000b"])", unavailable},
        {"next line", P + R"(["mic:a\u0085b"])", unavailable},
        {"zero-width space is not white space", P + R"(["mic:a\u200bb"])", act({{Sensor::mic, QString("a") + QChar(0x200B) + "b"}})},
    };
    for (const Case& c : cases) {
        const Snapshot got = SensorLogMonitor::parse(c.message);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << describe(got) << ", expected " << describe(c.expected);
    }
}

TEST(AttributionMessage, SameIdentifierUnderTwoKindsGivesTwoKeys) {
    const Snapshot s = SensorLogMonitor::parse(P + R"(["mic:com.a","cam:com.a","mic:com.a"])");
    ASSERT_TRUE(s.isActivity());
    // Three entries leave two keys: the repeated mic entry folds into the first, and the cam entry
    // differs by its sensor.
    EXPECT_EQ(s.keys().size(), 2);
}

TEST(AttributionMessage, KeysAreEqualByCanonicalEquivalence) {
    const QString composed = QString::fromUtf8("caf\xC3\xA9");   // é as one code point
    const QString decomposed = QString::fromUtf8("cafe\xCC\x81"); // e + combining acute
    const Key a{Sensor::mic, composed}, b{Sensor::mic, decomposed};
    EXPECT_EQ(a, b);
    // Equal keys must hash alike under one seed, or a QSet could keep both spellings as separate
    // entries.
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));
    // Neither key may sort before the other, so that the order agrees with equality; otherwise the
    // place of a key would depend on its spelling.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, (Key{Sensor::camera, composed}));

    // Both spellings in one message are one use; the identifier stays as first given.
    const Snapshot s = SensorLogMonitor::parse(P + "[\"mic:" + composed + "\",\"mic:" + decomposed + "\"]");
    ASSERT_TRUE(s.isActivity());
    // Ends the test before begin() is dereferenced on an empty set.
    ASSERT_EQ(s.keys().size(), 1);
    // Compared as plain strings, where the two spellings differ, so this shows that the later
    // duplicate did not replace the first.
    EXPECT_EQ(s.keys().begin()->bundleID, composed);
}

TEST(AttributionMessage, TextFormAndItsCodePointOrder) {
    // The text form uses the sensor's longer name where the message has a short kind, such as
    // location for loc, and keeps further colons in the value.
    EXPECT_EQ((Key{Sensor::mic, "com.a"}).id(), "mic|com.a");
    EXPECT_EQ((Key{Sensor::location, "System Services"}).id(), "location|System Services");
    EXPECT_EQ((Key{Sensor::camera, "a:b"}).id(), "camera|a:b");

    // U+FF21 sorts before U+1F600 by code point, though its UTF-16 unit is larger than the high surrogate.
    const QString fullwidthA = QString(QChar(0xFF21));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // In UTF-16 the emoji starts with 0xD83D, below 0xFF21, so comparing units would put it before
    // the fullwidth letter. By code point it is 0x1F600 and comes after, as the expected list has
    // it. The sensors come in the order of their names: camera, location, mic, screen.
    const Snapshot s = Snapshot::activity({{Sensor::mic, emoji},
                                           {Sensor::mic, fullwidthA},
                                           {Sensor::screen, "a"},
                                           {Sensor::camera, "z"},
                                           {Sensor::location, "System Services"},
                                           {Sensor::mic, "Z"}});
    QStringList ids;
    for (const Key& k : s.orderedKeys()) ids << k.id();
    EXPECT_EQ(ids, (QStringList{"camera|z", "location|System Services", "mic|Z", "mic|" + fullwidthA,
                                "mic|" + emoji, "screen|a"}));
}

// The ordered keys follow operator< (the text forms' NFC code points) also where identifiers mix
// decomposed and composed letters, leading combining marks, surrogate pairs, units above the
// surrogates and prefixes of one another.
TEST(AttributionMessage, OrderedKeysFollowTheTextFormOrder) {
    const std::vector<QStringView> firsts = {u"a", u"A", u"com.a", u"com.a.b", u"com.", u"e\u0301", u"\u00e9", u"\u0301x",
                                u"\uFF21", u"\U0001F600", u"z\U0001F600", u"|", u"a|b", u"System Services", u"~"};
    // Each first part is used bare, with a letter and with a combining cedilla. U+0327 has a lower
    // combining class than the acute U+0301, so normalization moves it in front of the acute, and
    // an order that compared the raw spellings could go wrong there.
    const std::vector<QStringView> seconds = {u"", u"x", u"\u0327"};
    QSet<Key> keys;
    for (Sensor sensor : kAllSensors) {
        for (QStringView first : firsts) {
            // The composed and decomposed é are equal keys under each ending, so the set keeps 42
            // of the 45 combinations for each sensor.
            for (QStringView second : seconds) keys.insert(Key{sensor, first.toString() + second.toString()});
        }
    }
    // Sorting a copy with operator< gives the reference order, which orderedKeys() has to match
    // however it reaches its own.
    QList<Key> expected(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    const QList<Key> ordered = Snapshot::activity(keys).orderedKeys();
    // Guards the loop below, which indexes both lists with one counter.
    ASSERT_EQ(ordered.size(), expected.size());
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // Sensor and identifier are compared separately, since key equality would accept another
        // spelling of the same identifier.
        EXPECT_EQ(ordered[i].sensor, expected[i].sensor) << i;
        EXPECT_EQ(ordered[i].bundleID, expected[i].bundleID) << i;
    }
}

TEST(AttributionMessage, SnapshotEquality) {
    EXPECT_EQ(Snapshot::unavailable(), Snapshot::unavailable());
    // An empty activity must not pass for a failed reading.
    EXPECT_NE(Snapshot::activity(), Snapshot::unavailable());
    EXPECT_EQ(act({{Sensor::mic, "a"}, {Sensor::camera, "b"}}), act({{Sensor::camera, "b"}, {Sensor::mic, "a"}}));
    EXPECT_NE(act({{Sensor::mic, "a"}}), act({{Sensor::camera, "a"}}));
    EXPECT_NE(act({{Sensor::mic, "a"}}), act({}));
}

TEST(AttributionMessage, LinesOfTheToolOutput) {
    // The result is an optional, so the checks below tell three outcomes apart: an activity,
    // unavailable, and no value for a line that is to be passed over.
    const auto line = [](const char* s) { return SensorLogMonitor::snapshotOfLine(QByteArrayView(s)); };
    EXPECT_EQ(line(R"({"eventMessage":"Active activity attributions changed to [\"mic:com.a\"]"})"),
              act({{Sensor::mic, "com.a"}}));
    EXPECT_EQ(line(R"({"eventMessage":"Active activity attributions changed to [\"mic:<private>\"]"})"), unavailable);
    // The shorter form is an attribution message too, and unreadable.
    EXPECT_EQ(line(R"({"eventMessage":"Active activity attributions changed"})"), unavailable);
    // A carriage return left at the end of the line is tolerated.
    EXPECT_EQ(line(R"({"eventMessage":"Active activity attributions changed to []"})" "\r"), act({}));
    // These must give no value rather than unavailable, since unrelated output says nothing about
    // the sensors. The last one starts like an attribution message, yet the lone surrogate escape
    // in the line's JSON has it ignored too.
    for (const char* ignored : {"", "not json", "Filtering the log data using \"x\"", "[]",
                                R"({"eventMessage":"Something else"})", R"({"eventMessage":7})",
                                R"({"message":"Active activity attributions changed to []"})",
                                R"(["Active activity attributions changed to []"])",
                                R"({"eventMessage":"Active activity attributions changed to []"} x)",
                                R"({"eventMessage":"Active activity attributions changed to [] \ud800"})"})
        EXPECT_FALSE(line(ignored).has_value()) << ignored;
}

/*
 * Pins down which texts the strict JSON reader accepts, through one function that takes a string
 * member from a top-level object and one that reads an array of strings. Both return an optional,
 * and an empty one covers malformed text as well as valid JSON of the wrong shape. The whole text
 * has to conform, so an error before or after the wanted value loses that value too.
 */
#include "sources/StrictJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kv;

TEST(StrictJson, ObjectMemberOfConformingTextsOnly) {
    struct Case {
        std::string text;
        std::optional<QString> expected;
    };
    const std::nullopt_t none = std::nullopt;
    const std::vector<Case> cases = {
        {R"({"eventMessage":"x"})", "x"},
        {" \t{ \"eventMessage\" : \"x\" }\r\n", "x"},
        {R"({"a":[1,{"b":null,"c":[true,false]}],"eventMessage":"x","z":-0.5E-3})", "x"},
        {R"({"eventMessag\u0065":"x"})", "x"},
        {R"({"eventMessage":"a\"\\\/\b\f\n\r\tb"})", QString("a\"\\/\b\f\n\r\tb")},
        {"{\"eventMessage\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\"}", QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80")},
        {R"({"eventMessage":"a\u0000b"})", QString("a") + QChar(0) + "b"},
        {R"({"eventMessage":"x","eventMessage":"y"})", "y"},   // the last one counts
        {R"({"eventMessage":"x","eventMessage":2})", none},
        {R"({"n":1e5,"m":0,"k":-12.25e+2,"eventMessage":"x"})", "x"},

        {"", none},
        {"Filtering the log data", none},
        {R"(["eventMessage"])", none},
        {R"("eventMessage")", none},
        {"{}", none},
        {R"({"eventMessage":1})", none},
        {R"({"eventMessage":null})", none},
        {R"({"eventMessage":{"x":"y"}})", none},
        {R"({"eventmessage":"x"})", none},
        {R"({"eventMessage":"x"} junk)", none},
        {R"({"eventMessage":"x"}{})", none},
        {R"({"eventMessage":"x",})", none},
        {R"({"eventMessage":"x")", none},
        {R"({eventMessage:"x"})", none},
        {R"({'eventMessage':'x'})", none},
        {"\xEF\xBB\xBF{\"eventMessage\":\"x\"}", none}, // byte order mark
        {R"({"eventMessage":"a\ud800"})", none},
        {R"({"eventMessage":"\udc00"})", none},
        {R"({"eventMessage":"\ud800\u0041"})", none},
        {R"({"other":"\ud800","eventMessage":"x"})", none}, // a lone surrogate anywhere fails the text
        {R"({"eventMessage":"\u12"})", none},
        {R"({"eventMessage":"\x"})", none},
        {"{\"eventMessage\":\"a\x01\"}", none},
        {"{\"eventMessage\":\"\xFF\"}", none},
        {"{\"eventMessage\":\"\xC0\xAF\"}", none},      // overlong
        {"{\"eventMessage\":\"\xED\xA0\x80\"}", none},  // an encoded surrogate
        {"{\"eventMessage\":\"\xF4\x90\x80\x80\"}", none}, // above U+10FFFF
        {"{\"eventMessage\":\"\xE2\x82\"}", none},      // truncated sequence
        {"{\"o\":\"\xFF\",\"eventMessage\":\"x\"}", none},
        {R"({"n":01,"eventMessage":"x"})", none},
        {R"({"n":1.,"eventMessage":"x"})", none},
        {R"({"n":.5,"eventMessage":"x"})", none},
        {R"({"n":-,"eventMessage":"x"})", none},
        {R"({"n":1e,"eventMessage":"x"})", none},
        {R"({"n":+1,"eventMessage":"x"})", none},
        {R"({"n":NaN,"eventMessage":"x"})", none},
        {R"({"t":tru,"eventMessage":"x"})", none},
        {R"({"a":[1,],"eventMessage":"x"})", none},
    };
    for (const Case& c : cases) {
        // The view is built from a std::string, so it carries the length and doesn't depend on a
        // terminator.
        EXPECT_EQ(strictjson::objectStringMember(QByteArrayView(c.text), "eventMessage"), c.expected) << c.text;
    }
}

TEST(StrictJson, NestingIsBounded) {
    const auto nested = [](int depth) {
        // A depth of 2 gives {"a":[[]],"eventMessage":"x"}. The wanted member comes last, so the
        // parser must get through all the brackets to reach it.
        return std::string("{\"a\":") + std::string(depth, '[') + std::string(depth, ']') + ",\"eventMessage\":\"x\"}";
    };
    EXPECT_EQ(strictjson::objectStringMember(QByteArrayView(nested(500)), "eventMessage"), QString("x"));
    // This text is well formed, so only the depth can be the reason for refusing it. The limit
    // lies somewhere between the two depths and keeps hostile input from exhausting the stack.
    EXPECT_EQ(strictjson::objectStringMember(QByteArrayView(nested(100000)), "eventMessage"), std::nullopt);
}

TEST(StrictJson, ArrayOfStrings) {
    // An empty array is a result holding an empty list, which callers can tell apart from a
    // refusal.
    EXPECT_EQ(strictjson::stringArray("[]"), QStringList{});
    EXPECT_EQ(strictjson::stringArray(R"( ["a", "b\u00e9" ,"" ] )"), (QStringList{"a", QString::fromUtf8("b\xC3\xA9"), ""}));
    // A single element that is no string refuses the whole array; the good ones before it are not
    // returned.
    for (const char* bad : {"", "[", "]", "[,]", R"(["a",])", R"(["a" "b"])", R"(["a"],)", "[1]", "[null]",
                            R"(["a",["b"]])", R"({"a":"b"})", R"("a")", R"(["\ud800"])"})
        EXPECT_EQ(strictjson::stringArray(bad), std::nullopt) << bad;
}

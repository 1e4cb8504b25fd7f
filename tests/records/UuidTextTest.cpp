/*
 * Pins the text form of identifiers: uuidText writes upper case without braces, and uuidFromText
 * reads the hyphenated form in either letter case and nothing looser.
 */
#include "records/UuidText.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(UuidText, WritesUpperCaseWithoutBraces) {
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(uuidText(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    const QUuid fresh = QUuid::createUuid();
    // A random id guards against code that merely suits the fixed example, and it must also
    // survive the trip back.
    EXPECT_EQ(uuidText(fresh), fresh.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(uuidFromText(uuidText(fresh)), fresh);
}

TEST(UuidText, ReadsEitherCaseInTheHyphenatedFormOnly) {
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    for (const char* ok : {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5b-d9cb-469f-a165-70867728950e",
                           "0f8FAD5b-D9cb-469F-a165-70867728950E"})
        EXPECT_EQ(uuidFromText(QString::fromLatin1(ok)), id) << ok;

    // Several of these have the right 36 characters, such as the one with a leading blank and a
    // digit missing at the end, or the one with its first hyphen moved by one place. A length
    // check alone would accept them; the hyphens' places and each hex digit have to be checked
    // too.
    for (const char* bad : {"", "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "0F8FAD5BD9CB469FA16570867728950E",
                            "0F8FAD5B-D9CB-469F-A165-70867728950", "0F8FAD5B-D9CB-469F-A165-70867728950EE",
                            "0F8FAD5BD-9CB-469F-A165-70867728950E", "0F8FAD5B-D9CB-469F-A165_70867728950E",
                            "0G8FAD5B-D9CB-469F-A165-70867728950E", " 0F8FAD5B-D9CB-469F-A165-70867728950",
                            "0F8FAD5B-D9CB-469F-A165-70867728950E ", "urn:uuid:0F8FAD5B-D9CB-469F-A165-70867728950E",
                            "+F8FAD5B-D9CB-469F-A165-70867728950E"})
        EXPECT_FALSE(uuidFromText(QString::fromLatin1(bad))) << bad;
}

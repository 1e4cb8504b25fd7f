/*
 * Feeds propertyListBoolean() small binary and XML property lists and checks that it yields a
 * value for a lone Boolean and nullopt for the rest. The damaged binary cases each change one byte
 * of a valid list, so a failure points at one check.
 */
#include "platform/PropertyList.h"
#include "support/PropertyListBytes.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

TEST(PropertyList, ReadsBinaryAndXmlBooleans) {
    EXPECT_EQ(propertyListBoolean(binaryPlistBoolean(true)), true);
    EXPECT_EQ(propertyListBoolean(binaryPlistBoolean(false)), false);
    EXPECT_EQ(propertyListBoolean(xmlPlistBoolean(true)), true);
    EXPECT_EQ(propertyListBoolean(xmlPlistBoolean(false)), false);
    // A bare element is enough, without the plist element around it.
    EXPECT_EQ(propertyListBoolean("<true/>"), true);
}

TEST(PropertyList, AnythingElseIsNoBoolean) {
    QByteArray integer = binaryPlistBoolean(true);
    integer[8] = char(0x10); // an integer marker in place of the Boolean
    QByteArray pastEnd = binaryPlistBoolean(true);
    pastEnd[pastEnd.size() - 1] = char(200); // offset table beyond the data
    QByteArray badOffset = binaryPlistBoolean(true);
    badOffset[9] = char(3); // the object offset points into the header
    QByteArray hugeCount = binaryPlistBoolean(true);
    // The object count is a big-endian 8-byte field starting 24 bytes before the end, so this sets
    // its highest byte.
    hugeCount[hugeCount.size() - 24] = char(0x7f); // more objects than the table can hold
    const QByteArray cases[] = {
        QByteArray(), "bplist00", binaryPlistBoolean(true).left(30), integer, pastEnd, badOffset, hugeCount,
        "<plist version=\"1.0\"><string>true</string></plist>", "<plist><true/><false/></plist>",
        "<plist><true>x</true></plist>", "<plist><true/>", "true", "YES", QByteArray(1, '\x01'),
    };
    for (const QByteArray& c : cases) EXPECT_EQ(propertyListBoolean(c), std::nullopt) << c.toHex().toStdString();
}

// Paths as text: valid UTF-8 reads as itself, other bytes turn back into exactly themselves.
#include "platform/PathText.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(PathText, EveryByteStringComesBackUnchanged) {
    const std::string cases[] = {
        "/home/u/Shot.png",
        "/home/u/Bildschirmfoto \xc3\xa4 \xe2\x80\x99 \xf0\x9f\x93\xb7.png", // valid: ä, ’, an emoji
        "/home/u/shot\xff.png",                                              // a byte never valid
        "/home/u/\xe9t\xe9.png",                                             // Latin-1 "été"
        "/home/u/cut\xc3",                                                   // a sequence cut short at the end
        "/home/u/\xc0\xaf",                                                  // an overlong "/"
        "/home/u/\xed\xa0\x80",                                              // an encoded surrogate
        "/home/u/\xf0\x90\x82\x80\x80",                                      // U+10080 (its low half is DC80) then a stray byte
        std::string("/home/u/\x80\x81\xfe", 11),
    };
    for (const std::string& bytes : cases) {
        const QString text = pathText(bytes);
        EXPECT_EQ(pathBytes(text), bytes) << bytes;
        const QString utf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (utf8.toUtf8().toStdString() == bytes) EXPECT_EQ(text, utf8) << "valid UTF-8 reads as itself: " << bytes;
        else EXPECT_NE(text, utf8) << "no replacement characters: " << bytes;
    }
    EXPECT_EQ(pathText("a\xff" "b"), QStringLiteral("a") + QChar(0xDCFF) + QStringLiteral("b"));
}

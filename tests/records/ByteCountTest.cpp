/*
 * Pins the text kv::formatByteCount gives for byte counts from zero up to both ends of the 64-bit
 * range.
 */
#include "records/ByteCount.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ByteCount, DecimalUnits) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // Units step by 1000, and a count moves up a unit once rounding carries it there: 999'499
    // stays at 999 KB, while 999'500 would round to 1000 KB and reads 1 MB. KB values carry no
    // decimals, MB at most one, larger units at most two, and trailing zeros are dropped.
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'500'000, "1.5 MB"},
        {1'250'000, "1.3 MB"},
        {2'000'000, "2 MB"},
        {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {31'992'000'000, "31.99 GB"},
        {32'000'000'000, "32 GB"},
        {15'500'000'000, "15.5 GB"},
        {1'000'204'886'016, "1 TB"},
        {-1500, "-2 KB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(kv::formatByteCount(c.bytes), QString::fromUtf8(c.text));
    }
}

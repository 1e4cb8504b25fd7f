/*
 * Checks that history filters compare and hash by their case and, for sensor filters, by the
 * sensor, so that they work as keys of a QSet.
 */
#include "history/HistoryFilter.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kv;

TEST(HistoryFilter, EqualityAndHashFollowTheCaseAndItsSensor) {
    EXPECT_EQ(HistoryFilter(), HistoryFilter::all());
    EXPECT_EQ(HistoryFilter::sensor(Sensor::mic), HistoryFilter::sensor(Sensor::mic));
    EXPECT_NE(HistoryFilter::sensor(Sensor::mic), HistoryFilter::sensor(Sensor::camera));
    EXPECT_NE(HistoryFilter::device(), HistoryFilter::screenshot());
    EXPECT_EQ(HistoryFilter::sensor(Sensor::screen).sensor(), Sensor::screen);
    EXPECT_EQ(HistoryFilter::device().sensor(), std::nullopt);

    QList<HistoryFilter> chips{HistoryFilter::all(), HistoryFilter::device(), HistoryFilter::screenshot()};
    for (const Sensor s : kAllSensors) chips.append(HistoryFilter::sensor(s));
    QSet<HistoryFilter> set(chips.begin(), chips.end());
    for (const HistoryFilter& f : chips) {
        // Each filter is already in the set, so inserting it again must not add to the 7: three
        // plain filters and four sensors. Equal filters must also hash alike under the same seed.
        set.insert(f);
        EXPECT_EQ(qHash(f, 7), qHash(HistoryFilter(f), 7));
    }
    EXPECT_EQ(set.size(), 7);
    QSet<size_t> hashes;
    for (const HistoryFilter& f : chips) hashes.insert(qHash(f));
    EXPECT_EQ(hashes.size(), 7) << "each chip hashes apart";
}

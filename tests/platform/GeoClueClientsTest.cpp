// Location use from a fake GeoClue2 on a private bus: active clients by desktop id, a client without
// one as the system's own, changes as the service signals them, and no service at all.
#include "platform/linux/sensorlog/GeoClueClients.h"
#include "support/FakeGeoClue.h"
#include "support/PrivateDBus.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

TEST(GeoClueClients, ActiveClientsByDesktopIdAndTheSystemsOwn) {
    PrivateDBus bus;
    ASSERT_TRUE(bus.start());
    FakeGeoClue geoclue(bus.connect("services"));
    ASSERT_TRUE(geoclue.start());
    ASSERT_TRUE(geoclue.add(1, "org.gnome.Maps"));
    ASSERT_TRUE(geoclue.add(2, "org.gnome.Weather.desktop"));
    ASSERT_TRUE(geoclue.add(3, ""));
    geoclue.setActive(1, true);

    GeoClueClients source(bus.connect("tool"));
    // Stays empty until the first report, which tells "nothing reported yet" apart from a report
    // of no users.
    std::optional<QList<SensorUser>> users;
    source.onChange = [&](const QList<SensorUser>& u) { users = u; };
    source.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return users.has_value(); }, 5000));
    // All three clients exist, but only the first is active, so the others must not be listed.
    EXPECT_EQ(*users, (QList<SensorUser>{{"org.gnome.Maps", "org.gnome.Maps"}}));

    geoclue.setActive(2, true);
    geoclue.setActive(3, true);
    const auto sorted = [&] {
        QStringList ids;
        for (const SensorUser& u : users.value_or(QList<SensorUser>{})) ids << u.appId;
        ids.sort();
        return ids;
    };
    // The ".desktop" ending of the second client is dropped, and the empty id of the third becomes
    // "System Services". That name sorts first because capitals come before small letters.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sorted() == QStringList{"System Services", "org.gnome.Maps", "org.gnome.Weather"}; }, 5000))
        << sorted().join(',').toStdString();

    // The third client stays active, so its entry has to remain when the two named ones leave.
    geoclue.setActive(1, false);
    geoclue.setActive(2, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sorted() == QStringList{"System Services"}; }, 5000));

    // The service goes away: nobody uses location.
    geoclue.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sorted().isEmpty(); }, 5000));
}

TEST(GeoClueClients, ClientPathsComeOnlyFromPlainChildNodes) {
    const QString xml = R"(<node>
  <interface name="org.freedesktop.DBus.Introspectable"/>
  <node name="1"/><node name="22"/><node name="../../Manager"/><node name="a b"/>
  <node name="x"><node name="nested"/></node>
</node>)";
    // "../../Manager" and "a b" are dropped because they cannot be a single element of an object
    // path, and "nested" because it is a child of "x" and not of the root.
    EXPECT_EQ(GeoClueClients::clientPaths(xml),
              (QStringList{"/org/freedesktop/GeoClue2/Client/1", "/org/freedesktop/GeoClue2/Client/22",
                           "/org/freedesktop/GeoClue2/Client/x"}));
    // Text that does not parse gives an empty list.
    EXPECT_EQ(GeoClueClients::clientPaths("not xml"), QStringList{});
}

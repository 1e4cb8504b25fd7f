/*
 * Drives PortalDesktopSettings over a private bus against a fake settings portal. One connection
 * carries the object under test, one owns the portal's name and answers reads, and one sends
 * signals without owning that name. Values arrive as replies to reads or as SettingChanged
 * signals, and two callbacks turn them into words in a shared log, which the tests wait on and
 * compare. The bus must run before the connections are made; teardown releases the object first
 * and stops the bus last.
 */
#include "platform/linux/PortalDesktopSettings.h"
#include "support/PrivateDBus.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace kv;
using namespace kv::test;

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNs = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kInterfaceNs = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

// The portal's Settings interface: ReadOne answers a value in one variant, Read (the only method of
// portals before version 2) in a variant inside a variant; a setting it lacks is NotFound.
class FakePortal : public QDBusVirtualObject {
public:
    // Keyed by namespace and key, in the order of a read's two arguments. Each call looks the pair
    // up afresh, so a test may replace the map while the object is registered.
    std::map<std::pair<QString, QString>, QVariant> values;
    bool hasReadOne = true;
    // Refused members are recorded too, so a ReadOne sent to an old portal appears here as well as
    // the Read that follows it.
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.interface() != kSettings) return false;
        calls << m.member();
        const bool readOne = m.member() == QStringLiteral("ReadOne") && hasReadOne;
        if (!readOne && m.member() != QStringLiteral("Read"))
            return bus.send(m.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
        // value() gives an invalid QVariant for a missing argument, so a short call becomes a
        // lookup of empty strings instead of an out-of-range access.
        const auto it = values.find({m.arguments().value(0).toString(), m.arguments().value(1).toString()});
        if (it == values.end())
            return bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("not found")));
        QVariant answer = QVariant::fromValue(QDBusVariant(it->second));
        // For a stored 1u, ReadOne answers variant(1u) and Read answers variant(variant(1u)).
        if (!readOne) answer = QVariant::fromValue(QDBusVariant(answer));
        return bus.send(m.createReply(answer));
    }
};

class PortalSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start());
        app = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("app")));
        services = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("services")));
        intruder = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("intruder")));
        ASSERT_TRUE(app->isConnected() && services->isConnected() && intruder->isConnected());
    }

    // Also runs when an assertion in SetUp fails and some pointers are still null; resetting those
    // does nothing.
    void TearDown() override {
        sut.reset();
        app.reset();
        services.reset();
        intruder.reset();
        bus.stop();
    }

    // The object goes in before the name is claimed, because a client may read as soon as it sees
    // the name owned. A failed assertion leaves only this helper, not the test that called it.
    void startPortal() {
        ASSERT_TRUE(services->registerVirtualObject(kPortalPath, &portal));
        ASSERT_TRUE(services->registerService(kPortal));
    }

    // The callbacks are attached after construction, so the log is complete only because answers
    // arrive later, while a test waits. On a repeated call the new object is built before the old
    // one is destroyed.
    void startSettings() {
        sut = std::make_unique<PortalDesktopSettings>(*app);
        sut->onAppearanceChanged = [&](Appearance a) {
            log << (a == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        };
        sut->onReduceMotionChanged = [&](bool on) {
            log << (on ? QStringLiteral("reduce") : QStringLiteral("animate"));
        };
    }

    // The value travels inside one variant whatever its type, so a wrongly typed value still makes
    // a well-formed signal and it is up to the receiver to reject it.
    static void emitChange(QDBusConnection& from, const QString& ns, const QString& key, const QVariant& value) {
        QDBusMessage m = QDBusMessage::createSignal(kPortalPath, kSettings, QStringLiteral("SettingChanged"));
        m.setArguments({ns, key, QVariant::fromValue(QDBusVariant(value))});
        ASSERT_TRUE(from.send(m));
    }

    // Returns once the bus has handled everything `conn` sent before, so that it reaches the
    // settings ahead of whatever is sent afterwards.
    static void flush(QDBusConnection& conn) {
        // The bus itself answers GetId, and it handles one connection's messages in order, so the
        // reply comes after everything sent earlier. The call blocks without running the event
        // loop.
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        ASSERT_EQ(conn.call(ping).type(), QDBusMessage::ReplyMessage);
    }

    // Compares order and length, so a stray entry ahead of the last expected word makes the wait
    // run its full ten seconds and fail.
    bool waitForLog(const QStringList& expected) {
        return QTest::qWaitFor([&] { return log == expected; }, 10000);
    }

    PrivateDBus bus;
    std::unique_ptr<QDBusConnection> app, services, intruder;
    FakePortal portal;
    std::unique_ptr<PortalDesktopSettings> sut;
    QStringList log;
};

} // namespace

TEST_F(PortalSettings, FirstAnswersComeFromReadOneOrAnOlderPortalsRead) {
    for (const bool hasReadOne : {true, false}) {
        SCOPED_TRACE(hasReadOne ? "ReadOne" : "Read");
        portal.hasReadOne = hasReadOne;
        portal.calls.clear();
        portal.values = {{{kAppearanceNs, kColorScheme}, QVariant::fromValue(1u)},
                         {{kInterfaceNs, kAnimations}, false}};
        // The second pass reuses the portal registered in the first; only its flag, values and
        // recorded calls change.
        if (hasReadOne) startPortal();
        log.clear();
        startSettings();
        // Nothing waits for the portal: the defaults hold until it answers.
        EXPECT_EQ(sut->appearance(), Appearance::light);
        EXPECT_FALSE(sut->reduceMotion());
        // Waits for a count, since the two answers may come in either order.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, 10000));
        EXPECT_TRUE(log.contains(QStringLiteral("dark")) && log.contains(QStringLiteral("reduce"))) << log.join(',').toStdString();
        EXPECT_EQ(sut->appearance(), Appearance::dark);
        EXPECT_TRUE(sut->reduceMotion());
        // An old portal gets one Read for each of the two settings; with ReadOne there is no
        // fallback.
        EXPECT_EQ(portal.calls.count(QStringLiteral("Read")), hasReadOne ? 0 : 2);
    }
}

TEST_F(PortalSettings, SettingChangedFollowsEveryColourSchemeAndIgnoresOddValues) {
    portal.values = {{{kAppearanceNs, kColorScheme}, QVariant::fromValue(1u)}}; // enable-animations: NotFound
    startPortal();
    startSettings();
    // The first answer must be in before the signals go out, or it could land among the changes.
    ASSERT_TRUE(waitForLog({"dark"}));

    emitChange(*services, kAppearanceNs, kColorScheme, QVariant::fromValue(0u)); // no preference reads as light
    emitChange(*services, kAppearanceNs, kColorScheme, QVariant::fromValue(1u));
    emitChange(*services, kAppearanceNs, kColorScheme, QVariant::fromValue(7u)); // unknown: light
    // The scheme is light at this point, so taking this or either of the next two signals for a
    // dark preference would add a "dark" to the log.
    emitChange(*services, kAppearanceNs, kColorScheme, QStringLiteral("dark"));  // wrong type: ignored
    emitChange(*services, kAppearanceNs, QStringLiteral("accent-color"), QVariant::fromValue(1u));
    emitChange(*services, kInterfaceNs, kColorScheme, QVariant::fromValue(1u));
    emitChange(*services, kInterfaceNs, kAnimations, false);
    emitChange(*services, kInterfaceNs, kAnimations, false); // no change, no callback
    emitChange(*services, kInterfaceNs, kAnimations, QVariant::fromValue(1u)); // wrong type: ignored
    emitChange(*services, kInterfaceNs, kAnimations, true);
    // The read gives "dark"; 0, 1 and 7 give "light", "dark", "light"; animations off gives one
    // "reduce" and on again "animate".
    ASSERT_TRUE(waitForLog({"dark", "light", "dark", "light", "reduce", "animate"})) << log.join(',').toStdString();
    EXPECT_EQ(sut->appearance(), Appearance::light);
    EXPECT_FALSE(sut->reduceMotion());
}

TEST_F(PortalSettings, ChangesFromAConnectionThatDoesNotOwnThePortalAreIgnored) {
    // Animations on equals the default, so that read logs nothing and "dark" is the only first
    // entry.
    portal.values = {{{kAppearanceNs, kColorScheme}, QVariant::fromValue(1u)},
                     {{kInterfaceNs, kAnimations}, true}};
    startPortal();
    startSettings();
    ASSERT_TRUE(waitForLog({"dark"}));

    emitChange(*intruder, kAppearanceNs, kColorScheme, QVariant::fromValue(2u));
    emitChange(*intruder, kInterfaceNs, kAnimations, false);
    // Without this the owner's change, sent over another connection, could arrive first and end
    // the wait before the intruder's signals were seen.
    flush(*intruder);
    emitChange(*services, kAppearanceNs, kColorScheme, QVariant::fromValue(2u));
    ASSERT_TRUE(waitForLog({"dark", "light"})) << log.join(',').toStdString();
    EXPECT_FALSE(sut->reduceMotion());
}

TEST_F(PortalSettings, WithoutAPortalTheDefaultsHoldUntilOneStarts) {
    // A QDBusConnection for a name that was never connected is a disconnected handle, so this
    // covers construction with no bus at all.
    PortalDesktopSettings unconnected{QDBusConnection(QStringLiteral("no-such-connection"))};
    EXPECT_EQ(unconnected.appearance(), Appearance::light);
    EXPECT_FALSE(unconnected.reduceMotion());

    portal.values = {{{kAppearanceNs, kColorScheme}, QVariant::fromValue(1u)},
                     {{kInterfaceNs, kAnimations}, false}};
    startSettings();
    flush(*app); // the reads have reached the bus, which answers them itself: no such service
    // The blocking flush delivers no pending replies, so the event loop gets about 100 ms to hand
    // over the errors before the log is checked.
    for (int i = 0; i < 20; ++i) QTest::qWait(5);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(sut->appearance(), Appearance::light);
    EXPECT_FALSE(sut->reduceMotion());

    startPortal(); // a portal that starts later is read as soon as it owns its name
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, 10000)) << log.join(',').toStdString();
    EXPECT_EQ(sut->appearance(), Appearance::dark);
    EXPECT_TRUE(sut->reduceMotion());
}

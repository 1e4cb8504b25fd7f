/*
 * Feeds lock, unlock, sleep and wake signals to the events object over a private bus and checks
 * which callbacks run, in what order and how often. A fake logind hands out the sleep delay as a
 * pipe end, which lets the tests see the moment it is let go. Signals come from a connection that
 * owns the service names or from one that doesn't, and only the first kind may count. The
 * callbacks append to one log; most tests wait for it to reach an expected list, then let traffic
 * settle and compare again to catch late extras.
 */
#include "platform/linux/DBusSystemEvents.h"
#include "support/PrivateDBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// GetSession returns this path and the tests emit session signals on it; the two must agree or the
// events would listen elsewhere.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// logind's manager as far as the events need it: a session for "auto" and a sleep delay handed out
// as the write end of a pipe, so that the test sees when it is released.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    int inhibitCount = 0;
    QString lastInhibitMode;
    // Owned by the fake; -1 until the first Inhibit succeeds.
    int delayReadEnd = -1;

    ~FakeLogind() override {
        if (delayReadEnd >= 0) ::close(delayReadEnd);
    }

    // Whether the last delay handed out is still held by someone.
    bool delayHeld() const {
        // Meaningful only after a delay was handed out: poll skips a negative descriptor and would
        // return 0 here too. The zero timeout makes this a glance, not a wait.
        pollfd p{delayReadEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0; // the read end turns readable (end of file) once every writer closed
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
        ++inhibitCount;
        // Kept as one string, for example "sleep/delay", so that a test can check both what is
        // blocked and how.
        lastInhibitMode = what + QLatin1Char('/') + mode;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        // Only the newest delay is watched; the read end of the one before is dropped.
        if (delayReadEnd >= 0) ::close(delayReadEnd);
        delayReadEnd = fds[0];
        // The original write end must be closed here. Otherwise the fake itself would keep the
        // pipe open and delayHeld() would stay true after the events let go.
        QDBusUnixFileDescriptor out(fds[1]); // keeps a duplicate
        ::close(fds[1]);
        return out;
    }
    // Only "auto" is known, the id that asks logind for the caller's own session.
    QDBusObjectPath GetSession(const QString& id) { return QDBusObjectPath(id == QStringLiteral("auto") ? kSessionPath : QString()); }
};

// The events under test on a private bus, with two more connections to it: one for the fake services
// and one for an intruder that owns none of them.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start());
        events = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("events")));
        services = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("services")));
        intruder = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("intruder")));
        ASSERT_TRUE(events->isConnected() && services->isConnected() && intruder->isConnected());
        // Exporting the slots makes Inhibit and GetSession callable under the interface named in
        // the class info. This comes before the names are registered, so whoever finds the name
        // also finds the object.
        ASSERT_TRUE(services->registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            ASSERT_TRUE(services->registerService(QLatin1String(name)));

        // The same connection serves as both arguments, so one private bus carries logind and the
        // screen savers alike.
        sut = std::make_unique<DBusSystemEvents>(*events, *events);
        sut->onLock = [&] { log << QStringLiteral("lock"); };
        sut->onUnlock = [&] { log << QStringLiteral("unlock"); };
        // Samples the pipe while the handler is still running; looking afterwards could not tell
        // whether the delay was held during it.
        sut->onWillSleep = [&] {
            log << QStringLiteral("sleep");
            delayHeldDuringSleep = logind.delayHeld();
        };
        sut->onDidWake = [&] { log << QStringLiteral("wake"); };
    }

    void TearDown() override {
        // The object under test goes first, while its connection still exists, and the bus stops
        // after all its clients are gone.
        sut.reset();
        events.reset();
        services.reset();
        intruder.reset();
        bus.stop();
    }

    // Starts the events and waits until the session is found and the delay is taken.
    void startEvents() {
        sut->start();
        // Taking the delay needs a round trip to the fake, so start() returns before it is held.
        // The settling afterwards gives other outstanding messages time to arrive before a test
        // emits anything.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sut->holdsSleepDelay(); }, 10000));
        settle();
    }

    // Lets queued messages travel both ways.
    static void settle() {
        // At least 100 ms of event processing in small steps. Needed where a test expects that
        // nothing happens, since there is no event to wait for.
        for (int i = 0; i < 20; ++i) QTest::qWait(5);
    }

    // The connection decides the outcome: the bus stamps each message with its sender's unique
    // name, so the intruder can send the same signal but not pass as the owner of the service.
    void emitSignal(QDBusConnection& from, const QString& path, const QString& iface, const QString& name,
                    const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createSignal(path, iface, name);
        m.setArguments(args);
        ASSERT_TRUE(from.send(m));
    }

    bool waitForLog(const QStringList& expected) {
        // Compares the whole log and returns as soon as it matches, so an extra entry arriving
        // later goes unnoticed unless the caller settles and compares again.
        return QTest::qWaitFor([&] { return log == expected; }, 10000);
    }

    PrivateDBus bus;
    std::unique_ptr<QDBusConnection> events, services, intruder;
    FakeLogind logind;
    std::unique_ptr<DBusSystemEvents> sut;
    QStringList log;
    bool delayHeldDuringSleep = false;
};

} // namespace

// All sources share one locked state. Three signals that say locked give a single "lock", and a
// different source may undo it: the screen saver locks and LockedHint = false unlocks.
TEST_F(PrivateBus, EveryLockSourceCountsOnceAndLockAndUnlockAlternate) {
    startEvents();
    const QString ss = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver");
    const QString session = QStringLiteral("org.freedesktop.login1.Session");

    emitSignal(*services, QStringLiteral("/org/freedesktop/ScreenSaver"), ss, QStringLiteral("ActiveChanged"), {true});
    emitSignal(*services, kSessionPath, session, QStringLiteral("Lock"));  // the same lock again
    emitSignal(*services, kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
               {session, QVariantMap{{QStringLiteral("LockedHint"), true}}, QStringList{}});
    ASSERT_TRUE(waitForLog({"lock"}));
    emitSignal(*services, kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
               {session, QVariantMap{{QStringLiteral("LockedHint"), false}}, QStringList{}});
    ASSERT_TRUE(waitForLog({"lock", "unlock"}));
    emitSignal(*services, QStringLiteral("/org/gnome/ScreenSaver"), gnome, QStringLiteral("ActiveChanged"), {true});
    ASSERT_TRUE(waitForLog({"lock", "unlock", "lock"}));
    emitSignal(*services, kSessionPath, session, QStringLiteral("Unlock"));
    // A second unlock, this time on the short /ScreenSaver path, while the state is already
    // unlocked; it must add nothing.
    emitSignal(*services, QStringLiteral("/ScreenSaver"), ss, QStringLiteral("ActiveChanged"), {false});
    ASSERT_TRUE(waitForLog({"lock", "unlock", "lock", "unlock"}));
    settle();
    EXPECT_EQ(log, QStringList({"lock", "unlock", "lock", "unlock"}));
}

TEST_F(PrivateBus, SignalsFromAConnectionThatDoesNotOwnTheServiceAreIgnored) {
    startEvents();
    emitSignal(*intruder, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
               QStringLiteral("ActiveChanged"), {true});
    emitSignal(*intruder, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
               QStringLiteral("PrepareForSleep"), {true});
    settle();
    EXPECT_TRUE(log.isEmpty());
    // The forged PrepareForSleep must not make the events give up the delay either.
    EXPECT_TRUE(logind.delayHeld());
}

TEST_F(PrivateBus, SleepHoldsTheDelayUntilTheHandlerRanAndWakeTakesItAgain) {
    startEvents();
    EXPECT_EQ(logind.inhibitCount, 1);
    EXPECT_EQ(logind.lastInhibitMode, QStringLiteral("sleep/delay"));
    EXPECT_TRUE(logind.delayHeld());

    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    emitSignal(*services, QStringLiteral("/org/freedesktop/login1"), manager, QStringLiteral("PrepareForSleep"), {true});
    ASSERT_TRUE(waitForLog({"sleep"}));
    EXPECT_TRUE(delayHeldDuringSleep);
    // Checked without waiting: the release has to follow the sleep handler directly, because
    // logind holds back the suspend until the delay is closed or times out.
    EXPECT_FALSE(logind.delayHeld());

    emitSignal(*services, QStringLiteral("/org/freedesktop/login1"), manager, QStringLiteral("PrepareForSleep"), {false});
    ASSERT_TRUE(waitForLog({"sleep", "wake"}));
    // A delay is used up once released, so waking must request a new one, which makes the count 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logind.inhibitCount == 2 && sut->holdsSleepDelay(); }, 10000));
    EXPECT_TRUE(logind.delayHeld());

    sut->stop();
    // stop() must release the delay before it returns, and the signal sent next must no longer
    // reach the log.
    EXPECT_FALSE(logind.delayHeld());
    emitSignal(*services, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
               QStringLiteral("ActiveChanged"), {true});
    settle();
    EXPECT_EQ(log, QStringList({"sleep", "wake"}));
}

TEST_F(PrivateBus, StartingTwiceListensOnce) {
    startEvents();
    sut->start();
    settle();
    emitSignal(*services, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
               QStringLiteral("ActiveChanged"), {true});
    emitSignal(*services, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
               QStringLiteral("ActiveChanged"), {false});
    ASSERT_TRUE(waitForLog({"lock", "unlock"}));
    settle();
    EXPECT_EQ(log, QStringList({"lock", "unlock"}));
    // The second start() must not ask for another delay while the first one is still held.
    EXPECT_EQ(logind.inhibitCount, 1);
}

#include "DBusSystemEventsTest.moc"

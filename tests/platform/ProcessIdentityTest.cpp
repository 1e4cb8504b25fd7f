// Which application a process is: the identifier table over a /proc of our own making, and the
// entries the log tool stand-in writes for awkward names, read back by the sensor feed's own parser.
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/sensorlog/AttributionWriter.h"
#include "sources/SensorLogMonitor.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kv;
using namespace kv::test;

// The identifier is what remains of the unit name once the wrapping is gone:
// app-gnome-org.gnome.Maps-4711.scope loses its prefix, launcher and number to give
// org.gnome.Maps. An @a1b2c3 instance part and a trailing .desktop go too, and \x2d becomes a
// hyphen. The unit is found with a sub-cgroup below it or another hierarchy's line before it. A
// session scope, a slice whose name starts with app-, a scope with no identifier part, the root
// and empty input all give an empty identifier.
TEST(ProcessIdentity, CgroupUnitsOfEachShape) {
    const struct {
        const char* cgroup;
        const char* appId;
        // Set for snap units, whose identifier joins two parts of the unit name with an
        // underscore: snap.lxd.daemon.service gives lxd_daemon.
        bool snap;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Maps-4711.scope\n", "org.gnome.Maps", false},
        {"0::/user.slice/user@1000.service/app.slice/app-org.foo.Bar-12.scope\n", "org.foo.Bar", false},
        {"0::/user.slice/user@1000.service/app.slice/app-flatpak-org.foo.Bar-12.scope\n", "org.foo.Bar", false},
        {"0::/user.slice/user@1000.service/app.slice/app-org.foo.Bar@a1b2c3.service\n", "org.foo.Bar", false},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-org.foo.Bar.service\n", "org.foo.Bar", false},
        {"0::/user.slice/user@1000.service/app.slice/app-kde-org.kde\\x2dwriter-7.scope\n", "org.kde-writer", false},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-org.foo.Bar.desktop-99.scope\n", "org.foo.Bar", false},
        {"0::/user.slice/user@1000.service/app.slice/snap.firefox.firefox-6b3a9e0c.scope\n", "firefox_firefox", true},
        {"0::/system.slice/snap.lxd.daemon.service\n", "lxd_daemon", true},
        {"12:cpu:/x\n0::/user.slice/user@1000.service/app.slice/app-gnome-org.gnome.Maps-4711.scope/sub\n", "org.gnome.Maps", false},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", "", false},
        {"0::/user.slice/user@1000.service/app.slice/app-dbus\\x2d-org.a11y.atspi.Registry.slice/x.service\n", "", false},
        {"0::/user.slice/user@1000.service/app.slice/app-short.scope\n", "", false},
        {"0::/\n", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const CgroupApp app = appFromCgroup(c.cgroup);
        EXPECT_EQ(app.appId, QString::fromUtf8(c.appId)) << c.cgroup;
        EXPECT_EQ(app.snap, c.snap) << c.cgroup;
    }
}

// Only a name under [Application] counts. The first input also has one under [Instance], which
// must not override it, and the second has nothing else, which must not stand in for it.
TEST(ProcessIdentity, FlatpakInfoNamesTheApplication) {
    EXPECT_EQ(appIdFromFlatpakInfo("[Application]\nname=org.foo.Bar\nruntime=runtime/x\n\n[Instance]\nname=nope\n"), "org.foo.Bar");
    EXPECT_EQ(appIdFromFlatpakInfo("[Instance]\nname=org.foo.Bar\n"), "");
    EXPECT_EQ(appIdFromFlatpakInfo(""), "");
}

TEST(ProcessIdentity, ExecIndexMatchesBareNamesAndAbsolutePaths) {
    // Each add takes an identifier, a program path that may be empty, and a command line. The
    // program is the command line's first real word: options and field codes such as %U are
    // dropped.
    DesktopExecIndex index;
    index.add("org.ed.Ed", "", "ed-bin --new-window %U");
    index.add("org.abs.Abs", "/opt/abs/bin/abs", "/opt/abs/bin/abs-launcher %F");
    // The env wrapper and its assignments are skipped, so envapp is indexed and env itself is not;
    // otherwise every entry written this way would claim the same program.
    index.add("org.env.Env", "", "env LANG=C GDK_BACKEND=x11 envapp %u");
    // The quotes keep a path with a space together as one word.
    index.add("org.quoted.Q", "", "\"/opt/with space/q\" --x");
    index.add("org.second.Ed", "", "ed-bin"); // the first entry naming a program wins
    index.add("org.rel.Rel", "", "bin/rel");   // a relative path names nothing
    // A bare name matches that file name in a directory the entry never mentions.
    EXPECT_EQ(index.lookup("/usr/bin/ed-bin"), "org.ed.Ed");
    EXPECT_EQ(index.lookup("/opt/abs/bin/abs"), "org.abs.Abs");
    EXPECT_EQ(index.lookup("/opt/abs/bin/abs-launcher"), "org.abs.Abs");
    // An entry given as an absolute path matches only that whole path, so sharing the file name
    // abs is not enough.
    EXPECT_EQ(index.lookup("/other/abs"), std::nullopt);
    EXPECT_EQ(index.lookup("/usr/bin/envapp"), "org.env.Env");
    EXPECT_EQ(index.lookup("/opt/with space/q"), "org.quoted.Q");
    EXPECT_EQ(index.lookup("/x/bin/rel"), std::nullopt);
    EXPECT_EQ(index.lookup("/usr/bin/env"), std::nullopt);
}

namespace {

// The cases fill this positionally, so the order of the fields matters; fields left off the end
// take the defaults below.
struct FakeProcess {
    int pid = 0;
    unsigned uid = 0;
    QByteArray cgroup = {};
    QByteArray environ = {};
    QByteArray exe = {};     // the target of the exe link; empty for none
    QByteArray flatpak = {}; // root/.flatpak-info; empty for none
    // Goes between the parentheses in stat unescaped, so it may itself hold spaces and
    // parentheses. The Name line in status stays "x" whatever is set here.
    QByteArray command = "x";
};

void make(const QString& root, const FakeProcess& p) {
    const QString dir = root + QLatin1Char('/') + QString::number(p.pid);
    // Creates the process folder and its root folder in one go; opening a file for writing does
    // not create missing folders.
    QDir().mkpath(dir + QStringLiteral("/root"));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The files on disk belong to whoever runs the test, so a process of another user exists only
    // through the uid written in this line.
    write("status", "Name:\tx\nUid:\t" + QByteArray::number(p.uid) + "\t" + QByteArray::number(p.uid) + "\t0\t0\n");
    write("stat", QByteArray::number(p.pid) + " (" + p.command + ") S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 100 0 0\n");
    write("cgroup", p.cgroup);
    write("environ", p.environ);
    if (!p.flatpak.isEmpty()) write("root/.flatpak-info", p.flatpak);
    if (!p.exe.isEmpty()) {
        // symlink() stores the text without checking the target, so a case can name a program that
        // is not installed, or carry the " (deleted)" that Linux appends once a running program's
        // file is gone.
        ASSERT_EQ(::symlink(p.exe.constData(), QFile::encodeName(dir + "/exe").constData()), 0);
    }
}

} // namespace

// The order is flatpak, snap, unit, launcher, desktop entry, executable. Cases carry lower-ranked
// sources as well, to show which one wins: process 12 has a unit, launcher variables and an
// indexed program, and the unit names it. Process 13 has no application unit and falls to the
// launcher; 14 has variables naming another pid and falls to the desktop entry; 15 is in no entry
// and takes its file name, pacat.
TEST(ProcessIdentity, SourcesAreTriedInOrder) {
    TempDir proc;
    const unsigned me = getuid();
    const QByteArray unit = "0::/user.slice/user@1000.service/app.slice/app-gnome-org.gnome.Maps-4711.scope\n";
    const QByteArray plain = "0::/user.slice/user-1000.slice/session-2.scope\n";
    // Ends right after the equals sign so that each case can append a pid. QByteArrayLiteral keeps
    // the embedded NUL between the variables, where a conversion from a plain C string would stop.
    const QByteArray launched = QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/opt/ed/org.ed.Ed.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=");
    DesktopExecIndex index;
    index.add("org.rec.Recorder", "", "recorder %U");

    const struct {
        FakeProcess process;
        const char* appId;
        ProcessIdentity::Source source;
    } cases[] = {
        {{10, me, unit, {}, "/usr/bin/maps", "[Application]\nname=org.flat.Pak\n"}, "org.flat.Pak", ProcessIdentity::Source::flatpak},
        {{11, me, "0::/user.slice/app.slice/snap.spot.spot-1.scope\n", {}, "/snap/spot/bin/spot"}, "spot_spot", ProcessIdentity::Source::snap},
        {{12, me, unit, launched + "12", "/usr/bin/recorder"}, "org.gnome.Maps", ProcessIdentity::Source::unit},
        {{13, me, plain, launched + "13", "/usr/bin/recorder"}, "org.ed.Ed", ProcessIdentity::Source::launcher},
        // The launcher's variables inherited by a child name the parent, not the child.
        {{14, me, plain, launched + "13", "/usr/bin/recorder"}, "org.rec.Recorder", ProcessIdentity::Source::desktopExec},
        {{15, me, plain, {}, "/usr/bin/pacat"}, "pacat", ProcessIdentity::Source::executable},
        {{16, me, plain, {}, "/usr/bin/pacat (deleted)"}, "pacat", ProcessIdentity::Source::executable},
        // Another user's process is named by its executable whatever else it carries.
        {{17, me + 1, unit, launched + "17", "/usr/bin/recorder", "[Application]\nname=org.flat.Pak\n"}, "recorder",
         ProcessIdentity::Source::executable},
        // No readable executable link: the command name from stat.
        {{18, me + 1, unit, {}, {}, {}, "sp ace)(x"}, "sp ace)(x", ProcessIdentity::Source::executable},
        // Names from outside are decoded with replacement.
        {{19, me, "0::/app.slice/app-gnome-bad\xff" "name-3.scope\n", {}, "/usr/bin/x"}, "bad\xef\xbf\xbdname", ProcessIdentity::Source::unit},
    };
    for (const auto& c : cases) make(proc.path(), c.process);
    for (const auto& c : cases) {
        const auto id = identifyProcess(proc.path(), c.process.pid, index);
        ASSERT_TRUE(id) << c.process.pid;
        EXPECT_EQ(id->appId, QString::fromUtf8(c.appId)) << c.process.pid;
        EXPECT_EQ(id->source, c.source) << c.process.pid;
    }
    // The launcher's variable supplies the whole path here, while the identifier is its file name
    // without .desktop. The dereference relies on the loop above having found process 13.
    EXPECT_EQ(identifyProcess(proc.path(), 13, index)->desktopFile, "/opt/ed/org.ed.Ed.desktop");
    EXPECT_FALSE(identifyProcess(proc.path(), 999, index)); // gone
    // Pid 0 has no folder here either, so the result is empty and not an identity with a blank
    // name.
    EXPECT_FALSE(identifyProcess(proc.path(), 0, index));
}

// Every entry the stand-in writes must be one the feed's parser accepts, or the whole message would be
// unreadable; the line it writes is valid UTF-8 JSON on one line.
TEST(AttributionEntries, AwkwardNamesBecomeEntriesTheFeedAccepts) {
    // White space, control characters and line separators become underscores, as does "<", while
    // ">", colons, quotes and backslashes stay. An empty identifier falls back to the executable.
    // "System Services" keeps its space for loc only; under mic it becomes System_Services.
    const struct {
        const char* kind;
        QString appId;
        QString executable;
        // Holds nullopt where neither an identifier nor an executable is known, so there is
        // nothing to write.
        std::optional<QString> entry;
    } cases[] = {
        {"mic", "org.foo.Bar", "bar", "mic:org.foo.Bar"},
        {"mic", "", "pacat", "mic:pacat"},
        {"cam", "my app", "x", "cam:my_app"},
        {"cam", "a<private>", "x", "cam:a_private>"},
        {"mic", QString::fromUtf8("tab\there\u00a0nbsp\u2028ls\nlf"), "x", "mic:tab_here_nbsp_ls_lf"},
        {"mic", QString::fromUtf8("bad\xff"), "x", QString::fromUtf8("mic:bad\uFFFD")},
        {"mic", "a:b", "x", "mic:a:b"},
        {"mic", "", "", std::nullopt},
        {"loc", "System Services", "System Services", "loc:System Services"},
        {"mic", "System Services", "x", "mic:System_Services"},
        {"loc", QString::fromUtf8("quote\"back\\slash"), "x", QString::fromUtf8("loc:quote\"back\\slash")},
    };
    QStringList entries;
    QSet<SensorLogMonitor::Key> expected;
    for (const auto& c : cases) {
        const auto e = AttributionWriter::entry(c.kind, SensorUser{c.appId, c.executable});
        EXPECT_EQ(e, c.entry) << c.kind << " " << c.appId.toStdString();
        if (!e) continue;
        entries << *e;
        // Each entry is first parsed on a line of its own, so a rejected one is reported by name;
        // in the joint line below it would spoil the rest.
        const auto single = SensorLogMonitor::snapshotOfLine(AttributionWriter::line({*e}, 1));
        ASSERT_TRUE(single);
        EXPECT_TRUE(single->isActivity()) << e->toStdString();
    }
    const QByteArray line = AttributionWriter::line(entries, 4242);
    ASSERT_TRUE(line.endsWith('\n'));
    // One of the names contains a raw line feed, so a count of one shows that it did not reach the
    // output and split the message.
    EXPECT_EQ(line.count('\n'), 1);
    const auto snapshot = SensorLogMonitor::snapshotOfLine(line.chopped(1));
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->isActivity());
    // Ten of the eleven cases give an entry and all ten differ, so equal sizes mean that none was
    // lost or merged with another.
    EXPECT_EQ(snapshot->keys().size(), entries.size());
    EXPECT_TRUE(snapshot->keys().contains(SensorLogMonitor::Key{Sensor::location, "System Services"}));
    EXPECT_TRUE(snapshot->keys().contains(SensorLogMonitor::Key{Sensor::mic, "pacat"}));
}

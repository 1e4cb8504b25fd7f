// scripts/make-release end to end: a release of the built application folder, signed with a key made
// here, served over HTTPS, found by a check, installed over an older application; the new version
// starts from the installed folder and runs the sensor tool beside itself.
#include "ReleaseFiles.h"
#include "UpdaterFixture.h"
#include "support/ScopedEnv.h"
#include "updater/BundleInfo.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
using namespace std::chrono_literals;

namespace {

struct ToolRun {
    int code = -1;
    QByteArray out;
};

ToolRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// Processes running the executable `exe` (zombies have none), with their parents.
QList<std::pair<pid_t, pid_t>> processesOf(const QString& exe) {
    QList<std::pair<pid_t, pid_t>> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != exe) continue;
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        found.push_back({pid, fields.size() > 1 ? pid_t(fields[1].toInt()) : 0});
    }
    return found;
}

} // namespace

TEST(MakeRelease, AReleaseOfTheBuiltAppInstallsAndTheNewVersionStarts) {
    TempDir work;
    // The key, made by the openssl tool as a publisher would.
    const QString key = work.file("release-key.pem");
    ASSERT_EQ(run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key}).code, 0);
    const ToolRun der = run("openssl", {"pkey", "-in", key, "-pubout", "-outform", "DER"});
    ASSERT_EQ(der.code, 0);
    const QByteArray publicKey = der.out.right(32);

    // The release, packed from the application folder this build made (no second build), compressed
    // lightly to keep the test short.
    const QString out = work.file("release");
    ScopedEnv fastXz("XZ_OPT", "-0");
    // Run under the owner-only umask a careful publisher has: the files are for a web server all the same.
    const ToolRun made = run("bash", {"-c", "umask 077 && exec bash \"$@\"", "make-release", KV_SOURCE_DIR "/scripts/make-release",
                                      "--binaries", KV_BUILD_DIR, "--out", out, key});
    ASSERT_EQ(made.code, 0) << made.out.constData();
    EXPECT_TRUE(made.out.contains("Public key (KV_UPDATE_PUBLIC_KEY): " + publicKey.toHex())) << made.out.constData();
    EXPECT_EQ(entries(out), QStringList({"Kestravine.tar.xz", "SHA256SUMS.txt", "SHA256SUMS.txt.sig", "release.json"}));
    for (const QString& name : entries(out)) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(out + "/" + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << qPrintable(name);
    }
    const auto release = UpdateManager::parseRelease(readAll(out + "/release.json"));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, BundleInfo::string(KV_BUILD_DIR, BundleInfo::kVersionKey));
    EXPECT_EQ(release->bytes, QFileInfo(out + "/Kestravine.tar.xz").size());
    // A wrong key is refused before anything is written.
    const QString rsa = work.file("rsa.pem");
    ASSERT_EQ(run("openssl", {"genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024", "-out", rsa}).code, 0);
    const ToolRun refused = run("bash", {KV_SOURCE_DIR "/scripts/make-release", "--binaries", KV_BUILD_DIR, "--out", work.file("no"), rsa});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(refused.out.contains("not an Ed25519 private key")) << refused.out.constData();
    EXPECT_FALSE(QFile::exists(work.file("no")));

    LocalHttpsServer server;
    ASSERT_TRUE(server.isListening());
    for (const QString& name : entries(out)) server.serve("/download/" + name, readAll(out + "/" + name));

    // An older application of the same identifier, in a folder of its own.
    TempDir parent;
    const QString appPath = parent.file("Kestravine.app");
    const QString identifier = BundleInfo::string(KV_BUILD_DIR, BundleInfo::kIdentifierKey).value_or(QString());
    ASSERT_TRUE(writeApp(appPath, identifier, QStringLiteral("0.9"), work.file("old-started"), QStringLiteral("old")));

    // The new application runs with folders of its own, offscreen.
    TempDir home;
    QTemporaryDir runtime(QStringLiteral("/tmp/kv-rt-XXXXXX"));
    ASSERT_TRUE(runtime.isValid());
    ScopedEnv envHome("HOME", QFile::encodeName(home.path()));
    ScopedEnv envConfig("XDG_CONFIG_HOME", QFile::encodeName(home.file(".config")));
    ScopedEnv envData("XDG_DATA_HOME", QFile::encodeName(home.file(".local/share")));
    ScopedEnv envCache("XDG_CACHE_HOME", QFile::encodeName(home.file(".cache")));
    ScopedEnv envRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ScopedEnv envTmp("TMPDIR", QFile::encodeName(home.path()));
    ScopedEnv envQpa("QT_QPA_PLATFORM", "offscreen");
    ScopedEnv envBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");

    ManualClock clock;
    ManualScheduler sched{clock};
    InMemoryDefaultsStore defaults;
    UpdateManager::Options o;
    o.downloadURL = server.url("/download/Kestravine.tar.xz");
    o.appFolder = appPath;
    o.caCertificates = QList<QSslCertificate>{TestCertificates::get().authority};
    o.publicKey = publicKey;
    int quits = 0;
    o.quit = [&] { ++quits; };
    o.pid = goneProcess();
    UpdateManager updates(defaults, clock, sched, o);

    updates.checkForUpdates(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !UpdateManager::isBusy(updates.state()); }, 30000));
    ASSERT_EQ(updates.state(), UpdateManager::State(UpdateManager::Available{*release}));
    updates.installAvailableUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits > 0 || std::holds_alternative<UpdateManager::Error>(updates.state()); }, 60000));
    ASSERT_EQ(updates.state(), UpdateManager::State(UpdateManager::Installing{*release}));

    // The swap script puts the release in place and starts it; it runs its sensor tool from beside itself.
    const QString exe = appPath + "/kestravine";
    QList<std::pair<pid_t, pid_t>> apps;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(apps = processesOf(exe)).isEmpty(); }, 30000));
    const pid_t app = apps.front().first;
    const auto toolOfTheApp = [&] {
        for (const auto& [pid, ppid] : processesOf(appPath + "/kestravine-log"))
            if (ppid == app) return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(toolOfTheApp, 30000));
    // The old application is gone: only the new folder remains once the script has checked the start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries(parent.path()) == QStringList{"Kestravine.app"}; }, 30000))
        << entries(parent.path()).join(',').toStdString();
    EXPECT_EQ(BundleInfo::string(appPath, BundleInfo::kVersionKey), release->version);
    EXPECT_FALSE(QFile::exists(work.file("old-started")));

    ::kill(app, SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesOf(exe).isEmpty(); }, 30000));
}

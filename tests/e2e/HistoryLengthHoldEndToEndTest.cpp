// The history is pruned only with a history length the user chose: the real application started on
// real files, with settings files that cannot be read in the ways people meet (damaged, a link, a
// length written by hand in the wrong form), then started again; and on a real desktop, where a stray
// arrow key on the "Keep history" picker chooses nothing while a length is chosen deliberately from
// the keyboard.
#include "e2e/DemoHome.h"
#include "e2e/HelperDesktop.h"
#include "core/AppSettings.h"
#include "support/SocketDir.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Finished uses that ended 10, 45, 80 and 200 days ago, named by their age.
const QStringList kAges{QStringLiteral("10"), QStringLiteral("45"), QStringLiteral("80"), QStringLiteral("200")};

QString idOf(const QString& age) {
    return QStringLiteral("00000000-0000-4000-8000-000000000%1").arg(age.toInt(), 3, 10, QLatin1Char('0'));
}

void plantHistory(const QString& dataFolder) {
    QDir().mkpath(dataFolder);
    QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray entries;
    for (const QString& age : kAges) {
        const QDateTime end = now.addDays(-age.toInt());
        entries.append(QJsonObject{
            {"id", idOf(age)},
            {"start", end.addSecs(-60).toString(Qt::ISODate)},
            {"end", end.toString(Qt::ISODate)},
            {"whileAway", false},
            {"firstTime", false},
            {"sensor", "mic"},
            {"bundleID", "org.example.Recorder"},
            {"appName", "Recorder"},
            {"interrupted", false},
        });
    }
    QFile f(dataFolder + QStringLiteral("/events.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(entries).toJson());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// The ages of the planted uses still in the history.
QStringList agesKept(const QString& dataFolder) {
    QFile f(dataFolder + QStringLiteral("/events.json"));
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("no history file")};
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
        ids << v.toObject().value(QStringLiteral("id")).toString();
    QStringList kept;
    for (const QString& age : kAges)
        if (ids.contains(idOf(age))) kept << age;
    return kept;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

const QByteArray kNinetyDays = R"({"historyDays": {"type": "integer", "value": "90"}})";

// Starts the application, waits until it has started (and so pruned), and quits it, which writes
// the history.
void startAndQuit(const DemoHome& home) {
    QProcess app;
    home.launch(app);
    ASSERT_TRUE(reopenDemo(home.channel(), 60000)) << "the application did not start";
    quitDemo(app);
}

struct Case {
    const char* name;
    // Lays out the settings folder before the first start.
    std::function<void(const DemoHome&)> settings;
    QStringList keptAfterFirst;
    QStringList keptAfterSecond;
};

} // namespace

TEST(HistoryLengthHoldEndToEnd, OnlyAHistoryLengthTheUserChoseEverPrunes) {
    const QStringList all = kAges;
    const QStringList upTo30 = {QStringLiteral("10")};
    const QStringList upTo90 = {QStringLiteral("10"), QStringLiteral("45"), QStringLiteral("80")};
    const std::vector<Case> cases = {
        {"damaged file", [](const DemoHome& h) { writeFile(h.configFolder() + "/defaults.json", "{\"historyDays\": "); }, all, all},
        {"link to a good file",
         [](const DemoHome& h) {
             writeFile(h.root + "/dotfiles-defaults.json", kNinetyDays);
             ASSERT_EQ(::symlink(QFile::encodeName(h.root + "/dotfiles-defaults.json").constData(),
                                 QFile::encodeName(h.configFolder() + "/defaults.json").constData()), 0);
         },
         upTo90, upTo90},
        {"length written as a number",
         [](const DemoHome& h) { writeFile(h.configFolder() + "/defaults.json", R"({"historyDays": {"type": "integer", "value": 90}})"); },
         all, all},
        {"no settings file (a fresh install)", [](const DemoHome&) {}, upTo30, upTo30},
        {"good file keeping 90 days", [](const DemoHome& h) { writeFile(h.configFolder() + "/defaults.json", kNinetyDays); },
         upTo90, upTo90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SocketDir sockets;
        DemoHome home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
        home.useScenario({});
        QDir().mkpath(home.configFolder());
        c.settings(home);
        plantHistory(home.dataFolder());

        startAndQuit(home);
        EXPECT_EQ(agesKept(home.dataFolder()), c.keptAfterFirst) << "first start";
        // The next start finds what the first one left (the damaged file moved aside, the settings
        // written anew) and must not prune as a fresh install would.
        startAndQuit(home);
        EXPECT_EQ(agesKept(home.dataFolder()), c.keptAfterSecond) << "second start";
    }
}

// Once the user picks a history length again, or the file reads well again, pruning goes on.
TEST(HistoryLengthHoldEndToEnd, AGoodFileWrittenLaterEndsTheHold) {
    TempDir dir;
    SocketDir sockets;
    DemoHome home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
    home.useScenario({});
    QDir().mkpath(home.configFolder());
    writeFile(home.configFolder() + QStringLiteral("/defaults.json"), "not json");
    plantHistory(home.dataFolder());
    startAndQuit(home);
    EXPECT_EQ(agesKept(home.dataFolder()), kAges);
    EXPECT_EQ(QDir(home.configFolder()).entryList({QStringLiteral("defaults-recovery-*.json")}).size(), 1);

    // The user writes a settings file by hand, keeping 60 days: the 80-day use goes.
    writeFile(home.configFolder() + QStringLiteral("/defaults.json"), R"({"historyDays": {"type": "integer", "value": "60"}})");
    startAndQuit(home);
    EXPECT_EQ(agesKept(home.dataFolder()), (QStringList{QStringLiteral("10"), QStringLiteral("45")}));
}

// On a real desktop with the real keyboard (helpers/history_length_keys_child), over a settings file
// that cannot be read: Right and Down on the "Keep history" picker, reached by Tab, only move the ring
// and the history keeps every use; the ring moved on and Space choose 90 days, which is applied,
// stored, and the notice at the top of the section stops saying nothing is removed.
using HistoryLengthKeysEndToEnd = HelperDesktop;

TEST_F(HistoryLengthKeysEndToEnd, AStrayArrowChoosesNothingAndADeliberateChoiceIsApplied) {
    const QString root = desktop.useHome(home, QStringLiteral(KV_FIXTURES "/model/sessions.scenario"));
    const QString config = root + QStringLiteral("/config/Kestravine");
    const QString data = root + QStringLiteral("/data/Kestravine");
    QDir().mkpath(config);
    writeFile(config + QStringLiteral("/defaults.json"), "{\"historyDays\": ");
    plantHistory(data);

    QStringList keptAfterStrayKeys;
    std::map<QString, QString> r = desktop.runHelper(
        QStringLiteral(KV_BUILD_DIR "/helpers/history_length_keys_child"), {QStringLiteral(KV_SCREENS_DIR)},
        [&](const QStringList& words) {
            if (words.value(0) == QStringLiteral("history")) keptAfterStrayKeys = agesKept(data);
        });
    const auto at = [&](const char* key) { return r[QString::fromLatin1(key)].toStdString(); };
    ASSERT_FALSE(r.count(QStringLiteral("error"))) << at("error");
    ASSERT_TRUE(r.count(QStringLiteral("done"))) << "the helper did not finish";

    const std::string hold = AppSettings::kPruneHoldText.toStdString();
    EXPECT_EQ(at("held"), "1");
    EXPECT_NE(at("notice.before").find(hold), std::string::npos) << at("notice.before");
    // The stray keys: the ring on the first length, then the second; nothing chosen, nothing removed.
    const struct {
        const char* key;
        const char* ringed;
    } stray[] = {{"Right", "0"}, {"Down", "1"}};
    for (const auto& k : stray) {
        SCOPED_TRACE(k.key);
        const std::string key(k.key);
        EXPECT_EQ(at((key + ".ringed").c_str()), k.ringed);
        EXPECT_EQ(at((key + ".days").c_str()), "30");
        EXPECT_EQ(at((key + ".held").c_str()), "1");
        EXPECT_EQ(at((key + ".kept").c_str()), "10,45,80,200");
    }
    EXPECT_GT(QString::fromStdString(at("ring.onScreen")).toInt(), 20) << "no ring on screen on the ringed length";
    EXPECT_EQ(keptAfterStrayKeys, kAges) << "the history file after the stray keys";

    // The deliberate choice: the ring on 90 days, Space.
    EXPECT_EQ(at("choose.ring.ringed"), "2");
    EXPECT_EQ(at("choose.ring.held"), "1");
    EXPECT_EQ(at("choose.ringed"), "-1");
    EXPECT_EQ(at("choose.days"), "90");
    EXPECT_EQ(at("choose.held"), "0");
    EXPECT_EQ(at("choose.kept"), "10,45,80");
    EXPECT_EQ(at("notice.after").find(hold), std::string::npos) << at("notice.after");
    EXPECT_NE(at("notice.after"), "") << "the file is still told of";
    EXPECT_EQ(at("holdNotice.after"), "0");
    // What the next start reads.
    EXPECT_EQ(agesKept(data), (QStringList{QStringLiteral("10"), QStringLiteral("45"), QStringLiteral("80")}));
    const QJsonObject settings = [&] {
        QFile f(config + QStringLiteral("/defaults.json"));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }();
    EXPECT_EQ(settings.value(QStringLiteral("historyDays")).toObject().value(QStringLiteral("value")).toString(), "90");
    EXPECT_FALSE(settings.contains(AppSettings::kPruneHoldKey));
    if (HasFailure()) desktop.printLog();
}

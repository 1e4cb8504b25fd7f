// The history is pruned only with a history length the user chose: the real application started on
// real files, with settings files that cannot be read in the ways people meet (damaged, a link, a
// length written by hand in the wrong form), then started again.
#include "e2e/DemoHome.h"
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

#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Three finished uses that ended 10, 45 and 80 days ago, named by their age.
const QStringList kAges{QStringLiteral("10"), QStringLiteral("45"), QStringLiteral("80")};

QString idOf(const QString& age) { return QStringLiteral("00000000-0000-4000-8000-0000000000%1").arg(age); }

void plantHistory(const DemoHome& home) {
    QDir().mkpath(home.dataFolder());
    QFile::setPermissions(home.dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    QFile f(home.dataFolder() + QStringLiteral("/events.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(entries).toJson());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// The ages of the planted uses still in the history.
QStringList agesKept(const DemoHome& home) {
    QFile f(home.dataFolder() + QStringLiteral("/events.json"));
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
    const std::vector<Case> cases = {
        {"damaged file", [](const DemoHome& h) { writeFile(h.configFolder() + "/defaults.json", "{\"historyDays\": "); }, all, all},
        {"link to a good file",
         [](const DemoHome& h) {
             writeFile(h.root + "/dotfiles-defaults.json", kNinetyDays);
             ASSERT_EQ(::symlink(QFile::encodeName(h.root + "/dotfiles-defaults.json").constData(),
                                 QFile::encodeName(h.configFolder() + "/defaults.json").constData()), 0);
         },
         all, all},
        {"length written as a number",
         [](const DemoHome& h) { writeFile(h.configFolder() + "/defaults.json", R"({"historyDays": {"type": "integer", "value": 90}})"); },
         all, all},
        {"no settings file (a fresh install)", [](const DemoHome&) {}, upTo30, upTo30},
        {"good file keeping 90 days", [](const DemoHome& h) { writeFile(h.configFolder() + "/defaults.json", kNinetyDays); }, all, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SocketDir sockets;
        DemoHome home(dir.path(), privateFolder(sockets.file(QStringLiteral("run"))));
        home.useScenario({});
        QDir().mkpath(home.configFolder());
        c.settings(home);
        plantHistory(home);

        startAndQuit(home);
        EXPECT_EQ(agesKept(home), c.keptAfterFirst) << "first start";
        // The next start finds what the first one left (the damaged file moved aside, the settings
        // written anew) and must not prune as a fresh install would.
        startAndQuit(home);
        EXPECT_EQ(agesKept(home), c.keptAfterSecond) << "second start";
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
    plantHistory(home);
    startAndQuit(home);
    EXPECT_EQ(agesKept(home), kAges);
    EXPECT_EQ(QDir(home.configFolder()).entryList({QStringLiteral("defaults-recovery-*.json")}).size(), 1);

    // The user writes a settings file by hand, keeping 60 days: the 80-day use goes.
    writeFile(home.configFolder() + QStringLiteral("/defaults.json"), R"({"historyDays": {"type": "integer", "value": "60"}})");
    startAndQuit(home);
    EXPECT_EQ(agesKept(home), (QStringList{QStringLiteral("10"), QStringLiteral("45")}));
}

#include "ScriptedLoginService.h"

#include "core/LoginItem.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/linux/DesktopEntry.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kv;
using namespace kv::test;

namespace {

// Splits an Exec value (already string-unescaped) into arguments the way a desktop launcher does.
QStringList execArguments(const QString& exec) {
    QStringList out;
    QString cur;
    bool inQuotes = false, have = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < exec.size()) cur += exec[++i];
            else if (c == '"') inQuotes = false;
            else cur += c;
        } else if (c == '"') {
            inQuotes = have = true;
        } else if (c == ' ') {
            if (have) out << cur;
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) out << cur;
    for (QString& a : out) a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return out;
}

} // namespace

TEST(AutostartEntry, QuotesExecArgumentsByTheDesktopEntryRules) {
    const struct {
        const char* argument;
        std::optional<QString> written;
    } cases[] = {
        {"/usr/bin/kestravine", QStringLiteral("/usr/bin/kestravine")},
        {"/opt/My App/kestravine", QStringLiteral("\"/opt/My App/kestravine\"")},
        {"/a/b$c", QStringLiteral("\"/a/b\\\\$c\"")},
        {"/a/\"q\"`x`", QStringLiteral("\"/a/\\\\\"q\\\\\"\\\\`x\\\\`\"")},
        // Written by the rules these would read back, but GLib and systemd's autostart generator
        // refuse an entry that holds them: no entry at all rather than one that never starts.
        {"/a/back\\slash", std::nullopt},
        {"/a/100%", std::nullopt},
        {"/a/it's 50%", std::nullopt},
        {"/a/line\nbreak", std::nullopt},
        {"/a/tab\there", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto w = AutostartEntry::execArgument(QString::fromUtf8(c.argument));
        EXPECT_EQ(w, c.written) << c.argument;
        if (w) {
            EXPECT_EQ(execArguments(unescapeDesktopString(*w)), QStringList{QString::fromUtf8(c.argument)}) << c.argument;
        }
    }
}

TEST(AutostartEntry, WritesAnOwnerOnlyEntryThatStartsTheExecutable) {
    TempDir dir;
    const QString exe = QStringLiteral("/opt/Kestra vine/bin/kestravine$1");
    AutostartEntry entry(dir.path(), exe);
    EXPECT_EQ(entry.path(), dir.file("autostart/kestravine.desktop"));
    EXPECT_EQ(entry.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(entry.unregisterApp()); // nothing to remove

    ASSERT_TRUE(entry.registerApp());
    EXPECT_EQ(entry.status(), LoginItemStatus::enabled);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(entry.path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(entry.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const DesktopEntry parsed = DesktopEntry::parse(f.readAll());
    f.close();
    EXPECT_EQ(parsed.value("Type"), QStringLiteral("Application"));
    EXPECT_EQ(execArguments(parsed.value("Exec").value_or(QString())), QStringList{exe});

    ASSERT_TRUE(entry.unregisterApp());
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_EQ(entry.status(), LoginItemStatus::notRegistered);

    // An entry the desktop switched off or hid does not count as enabled.
    for (const QByteArray& off : {QByteArray("Hidden=true\n"), QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        ASSERT_TRUE(entry.registerApp());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(off);
        f.close();
        EXPECT_EQ(entry.status(), LoginItemStatus::notRegistered) << off.constData();
    }
    EXPECT_FALSE(AutostartEntry(dir.path(), QStringLiteral("/bad\npath")).registerApp());
}

TEST(LoginItem, FollowsTheAutostartEntry) {
    TempDir dir;
    auto owned = std::make_unique<AutostartEntry>(dir.path(), QStringLiteral("/usr/bin/kestravine"));
    ASSERT_TRUE(owned->registerApp());
    LoginItem item(std::move(owned));
    EXPECT_TRUE(item.isEnabled()); // read at creation
    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.notice(), std::nullopt);
    item.set(true);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.notice(), std::nullopt);

    // A config home that cannot hold the autostart folder: the change fails in words.
    QFile blocker(dir.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem blocked(std::make_unique<AutostartEntry>(blocker.fileName(), QStringLiteral("/usr/bin/kestravine")));
    blocked.set(true);
    EXPECT_FALSE(blocked.isEnabled());
    EXPECT_EQ(blocked.notice(), LoginItem::kFailedNotice);

    // An install path that no autostart reader accepts: the toggle stays off and says why.
    for (const char* exe : {"/opt/100%/kestravine", "/opt/back\\slash/kestravine"}) {
        TempDir home;
        LoginItem refused(std::make_unique<AutostartEntry>(home.path(), QString::fromUtf8(exe)));
        refused.set(true);
        EXPECT_FALSE(refused.isEnabled()) << exe;
        EXPECT_EQ(refused.notice(), LoginItem::kFailedNotice) << exe;
        EXPECT_FALSE(QFile::exists(home.file("autostart/kestravine.desktop"))) << exe;
    }
}

TEST(LoginItem, NoticesAfterRefusalAndApproval) {
    auto owned = std::make_unique<ScriptedLoginService>();
    ScriptedLoginService& service = *owned;
    LoginItem item(std::move(owned));
    QSignalSpy enabledSpy(&item, &LoginItem::isEnabledChanged);

    // Turning it off while not registered, refused.
    service.succeeds = false;
    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.notice(), LoginItem::kFailedNotice);

    // Accepted, waiting for the user's approval.
    service.succeeds = true;
    service.afterRegister = LoginItemStatus::requiresApproval;
    item.set(true);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.notice(), LoginItem::kApprovalNotice);

    // Refused while approval is pending: the approval sentence wins.
    service.succeeds = false;
    item.set(true);
    EXPECT_EQ(item.notice(), LoginItem::kApprovalNotice);

    // Approved elsewhere; the next reading shows it. A successful change clears the notice.
    service.current = LoginItemStatus::enabled;
    item.setIsEnabled(item.status() == LoginItemStatus::enabled);
    EXPECT_TRUE(item.isEnabled());
    service.succeeds = true;
    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.notice(), std::nullopt);
    EXPECT_EQ(enabledSpy.count(), 5); // every reading is announced, also an unchanged one
}

#include "core/SystemSettingsPane.h"
#include "platform/DesktopOpener.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A desktop that answers from memory and records what it was asked to open.
struct FakeDesktop {
    bool launcher = true;
    QStringList handled; // types with a registered application
    QStringList asked;   // types looked up
    QStringList opened;  // fully encoded

    DesktopOpener opener() {
        return DesktopOpener({[this] { return launcher; },
                              [this](const QString& type) {
                                  asked << type;
                                  return handled.contains(type);
                              },
                              [this](const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }});
    }
};

QStringList messages;
void keep(QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; }

} // namespace

TEST(SystemSettingsPane, EachCaseOpensItsOwnLinkAndNoOther) {
    const std::pair<const SystemSettingsPane*, const char*> cases[] = {
        {&SystemSettingsPane::input, "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"},
        {&SystemSettingsPane::fullDiskAccess,
         "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"},
        {&SystemSettingsPane::loginItems, "x-apple.systempreferences:com.apple.LoginItems-Settings.extension"},
    };
    for (const auto& [pane, link] : cases) {
        FakeDesktop desktop;
        desktop.handled = {"x-scheme-handler/x-apple.systempreferences"};
        pane->open(desktop.opener());
        EXPECT_EQ(desktop.opened, QStringList{QString::fromLatin1(link)});
        EXPECT_EQ(pane->link(), QString::fromLatin1(link));
    }
    EXPECT_FALSE(SystemSettingsPane::fullDiskAccess == SystemSettingsPane::loginItems);
}

// Without a handler for the scheme, or without the launcher, the link is not handed on at all.
TEST(SystemSettingsPane, NothingIsHandedOnWithoutAHandler) {
    FakeDesktop none;
    SystemSettingsPane::input.open(none.opener());
    EXPECT_EQ(none.asked, QStringList{"x-scheme-handler/x-apple.systempreferences"});
    EXPECT_TRUE(none.opened.isEmpty());

    FakeDesktop noLauncher;
    noLauncher.launcher = false;
    noLauncher.handled = {"x-scheme-handler/x-apple.systempreferences"};
    SystemSettingsPane::input.open(noLauncher.opener());
    EXPECT_TRUE(noLauncher.opened.isEmpty());
}

TEST(DesktopOpener, TypesOfLinksAndFolders) {
    QTemporaryDir dir;
    EXPECT_EQ(DesktopOpener::mimeType(QUrl("x-apple.systempreferences:a?b")), "x-scheme-handler/x-apple.systempreferences");
    EXPECT_EQ(DesktopOpener::mimeType(QUrl("HTTPS://example.com")), "x-scheme-handler/https");
    EXPECT_EQ(DesktopOpener::mimeType(QUrl::fromLocalFile(dir.path())), "inode/directory");
    EXPECT_EQ(DesktopOpener::mimeType(QUrl::fromLocalFile(dir.path() + "/missing")), "");
    EXPECT_EQ(DesktopOpener::mimeType(QUrl()), "");
}

// The real desktop lookup on a machine without a launcher or any registered application: the links
// and the data folder open nothing, and nothing is printed.
TEST(DesktopOpener, StaysSilentWhereTheDesktopHasNoHandler) {
    QTemporaryDir empty;
    test::ScopedEnv path("PATH", empty.path().toUtf8());
    test::ScopedEnv dataHome("XDG_DATA_HOME", empty.path().toUtf8());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", empty.path().toUtf8());
    test::ScopedEnv configHome("XDG_CONFIG_HOME", empty.path().toUtf8());
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", empty.path().toUtf8());
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keep);
    SystemSettingsPane::input.open();
    const bool folderOpened = DesktopOpener::system().open(QUrl::fromLocalFile(empty.path()));
    qInstallMessageHandler(previous);
    EXPECT_FALSE(folderOpened);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// An application registered in the desktop entry database for a scheme is found through each kind
// of registration.
TEST(DesktopOpener, FindsHandlersInTheDesktopEntryDatabase) {
    QTemporaryDir data, config;
    const QString apps = data.path() + "/applications";
    ASSERT_TRUE(QDir().mkpath(apps));
    test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", config.path().toUtf8());
    test::ScopedEnv configHome("XDG_CONFIG_HOME", config.path().toUtf8());
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", config.path().toUtf8());
    auto write = [](const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    DesktopOpener::Probe probe = DesktopOpener::standard();
    probe.launcher = [] { return true; };
    const DesktopOpener withLauncher(probe);
    EXPECT_FALSE(withLauncher.canOpen(QUrl("x-demo:a")));
    // A listed application that is not installed does not count.
    write(config.path() + "/mimeapps.list", "[Default Applications]\nx-scheme-handler/x-demo=demo.desktop;\n");
    EXPECT_FALSE(withLauncher.canOpen(QUrl("x-demo:a")));
    write(apps + "/demo.desktop", "[Desktop Entry]\nType=Application\nName=Demo\nExec=demo %u\n");
    EXPECT_TRUE(withLauncher.canOpen(QUrl("x-demo:a")));
    EXPECT_FALSE(withLauncher.canOpen(QUrl("x-other:a")));
    // Through the entry's own MimeType key and the folder's cache.
    write(apps + "/files.desktop", "[Desktop Entry]\nType=Application\nName=Files\nExec=f %U\nMimeType=inode/directory;\n");
    EXPECT_TRUE(withLauncher.canOpen(QUrl::fromLocalFile(data.path())));
    write(apps + "/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/x-third=files.desktop;\n");
    EXPECT_TRUE(withLauncher.canOpen(QUrl("x-third:a")));
}

#include "core/SystemSettingsPane.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

TEST(SystemSettingsPane, InputOpensTheInputMonitoringLink) {
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("x-apple.systempreferences"), &catcher, "open");
    SystemSettingsPane::input.open();
    QDesktopServices::unsetUrlHandler(QStringLiteral("x-apple.systempreferences"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"));
    EXPECT_EQ(SystemSettingsPane::input.link(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"));
}

TEST(SystemSettingsPane, EachCaseOpensItsOwnLinkAndNoOther) {
    const std::pair<const SystemSettingsPane*, const char*> cases[] = {
        {&SystemSettingsPane::input, "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"},
        {&SystemSettingsPane::fullDiskAccess,
         "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"},
        {&SystemSettingsPane::loginItems, "x-apple.systempreferences:com.apple.LoginItems-Settings.extension"},
    };
    for (const auto& [pane, link] : cases) {
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("x-apple.systempreferences"), &catcher, "open");
        pane->open();
        QDesktopServices::unsetUrlHandler(QStringLiteral("x-apple.systempreferences"));
        ASSERT_EQ(catcher.opened.size(), 1) << link;
        EXPECT_EQ(catcher.opened[0].toString(QUrl::FullyEncoded), QString::fromLatin1(link));
        EXPECT_EQ(pane->link(), QString::fromLatin1(link));
    }
    EXPECT_FALSE(SystemSettingsPane::fullDiskAccess == SystemSettingsPane::loginItems);
}

#include "SystemSettingsPaneTest.moc"

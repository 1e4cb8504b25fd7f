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

#include "SystemSettingsPaneTest.moc"

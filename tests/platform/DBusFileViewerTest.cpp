/*
 * Checks how a desktop entry is shown to the user: the viewer asks the file manager over D-Bus to
 * select the file and, when that call can't be served, opens the folder that contains it. A
 * private bus with a fake file manager covers the first path. For the second, the service is left
 * unregistered or the connection isn't connected at all. The folder goes to a callback given by
 * the test or, without one, to DesktopOpener.
 */
#include "platform/linux/DBusFileViewer.h"
#include "platform/DesktopOpener.h"
#include "support/PrivateDBus.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// The file manager's interface: records every ShowItems call and answers it.
class FakeFileManager : public QDBusVirtualObject {
public:
    QList<QStringList> shown;
    QStringList startupIds;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        // Returning false leaves the message unhandled, and Qt then answers the caller with an
        // error.
        if (m.interface() != DBusFileViewer::kInterface || m.member() != QStringLiteral("ShowItems")) return false;
        // ShowItems takes the list of URIs first and the startup id second. value() yields an
        // empty variant for a missing argument, so a short call is recorded as empty instead of
        // reading past the list.
        shown.append(m.arguments().value(0).toStringList());
        startupIds.append(m.arguments().value(1).toString());
        return bus.send(m.createReply());
    }
};

class FileViewerOnBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.start());
        // The viewer and the fake get separate connections, so calls cross the bus as they would
        // between two processes.
        app = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("app")));
        services = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("services")));
        ASSERT_TRUE(app->isConnected() && services->isConnected());
        viewer = std::make_unique<DBusFileViewer>(*app, [this](const QUrl& folder) { opened.append(folder); });
    }

    void TearDown() override {
        // The viewer works on the app connection, so it goes before that connection, and the bus
        // stops last.
        viewer.reset();
        app.reset();
        services.reset();
        bus.stop();
    }

    PrivateDBus bus;
    std::unique_ptr<QDBusConnection> app;
    std::unique_ptr<QDBusConnection> services;
    std::unique_ptr<DBusFileViewer> viewer;
    FakeFileManager manager;
    QList<QUrl> opened;
};

} // namespace

TEST_F(FileViewerOnBus, AsksTheFileManagerToShowTheEntrySelected) {
    // The object is registered before the name, so that a call sent to the name finds something to
    // answer it.
    ASSERT_TRUE(services->registerVirtualObject(DBusFileViewer::kPath, &manager));
    ASSERT_TRUE(services->registerService(DBusFileViewer::kService));
    viewer->showItem(QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/My App.desktop")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 10000));
    // The path travels as a file URI, so the space in "My App" arrives as %20.
    EXPECT_EQ(manager.shown[0], QStringList({QStringLiteral("file:///usr/share/applications/My%20App.desktop")}));
    EXPECT_EQ(manager.startupIds[0], QString());
    // The answer arrives; nothing else is opened.
    QTest::qWait(0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileViewerOnBus, WithoutAFileManagerOpensTheEntrysFolder) {
    // Nobody owns the service name here, so the call fails and the parent folder is opened. This
    // happens after an answer from the bus, hence the wait.
    viewer->showItem(QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/notes.desktop")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/usr/share/applications"))}));
    EXPECT_TRUE(manager.shown.isEmpty());
}

TEST(FileViewer, OnlyLocalFilesAreShown) {
    QList<QUrl> opened;
    // No connection of this name exists, so calls on it fail. The checks below don't wait, so the
    // fallback has to run before showItem returns.
    DBusFileViewer viewer(QDBusConnection(QStringLiteral("not connected")), [&](const QUrl& f) { opened.append(f); });
    viewer.showItem(QUrl(QStringLiteral("https://example.org/a.desktop")));
    EXPECT_TRUE(opened.isEmpty());
    viewer.showItem(QUrl::fromLocalFile(QStringLiteral("/opt/a/b.desktop")));
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/opt/a"))}));
}

// Without a file manager on the bus, the folder goes to the desktop opener, which hands it on only
// where an application opens folders.
TEST(FileViewer, TheFolderFallbackGoesThroughTheDesktopOpener) {
    QList<QUrl> opened;
    bool folders = false;
    // Captures the flag by reference: setting folders to true further down changes the answer
    // without installing a new probe.
    DesktopOpener::setSystemProbe({[] { return true; }, [&folders](const QString& type) {
                                       return folders && type == QStringLiteral("inode/directory");
                                   },
                                   [&opened](const QUrl& url) { opened << url; }});
    DBusFileViewer viewer(QDBusConnection(QStringLiteral("not connected")));
    viewer.showItem(QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/notes.desktop")));
    EXPECT_TRUE(opened.isEmpty()) << "nothing opens folders here";
    folders = true;
    viewer.showItem(QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/notes.desktop")));
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/usr/share/applications"))}));
    // The probe is shared by the whole process and its lambdas refer to locals of this test, so it
    // must be replaced before they go out of scope.
    DesktopOpener::setSystemProbe(DesktopOpener::standard());
}

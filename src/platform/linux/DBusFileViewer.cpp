#include "platform/linux/DBusFileViewer.h"

#include "platform/DesktopOpener.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>

namespace kv {

DBusFileViewer::DBusFileViewer(QDBusConnection bus, OpenFolder openFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)) {
    // Through the desktop opener: nothing happens, silently, where no file manager is installed.
    if (!openFolder_) openFolder_ = [](const QUrl& folder) { DesktopOpener::system().open(folder); };
}

QUrl DBusFileViewer::folderOf(const QUrl& url) {
    return QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
}

void DBusFileViewer::showItem(const QUrl& url) {
    if (!url.isLocalFile()) return;
    const QUrl folder = folderOf(url);
    if (!bus_.isConnected()) {
        openFolder_(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const OpenFolder open = openFolder_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, folder, open] {
        watcher->deleteLater();
        // No file manager on the bus (or one that refused): the folder is the next best thing.
        if (watcher->isError()) open(folder);
    });
}

FileViewer& FileViewer::system() {
    // Made on first use and kept to the end of the process: a bus connection must not outlive the
    // application object in a static destructor.
    static auto* viewer = new DBusFileViewer;
    return *viewer;
}

} // namespace kv

#pragma once
// The file manager through the freedesktop file-manager interface (org.freedesktop.FileManager1
// ShowItems) on the session bus. The call is asynchronous; when no file manager answers it, the
// file's folder is opened instead (by default through the desktop opener, which does nothing where no
// application opens folders).
#include "platform/FileViewer.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace kv {

class DBusFileViewer final : public QObject, public FileViewer {
    Q_OBJECT
public:
    using OpenFolder = std::function<void(const QUrl& folder)>;

    explicit DBusFileViewer(QDBusConnection bus = QDBusConnection::sessionBus(), OpenFolder openFolder = {},
                            QObject* parent = nullptr);

    void showItem(const QUrl& url) override;

    static inline const QString kService = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

    // The folder holding the file at `url`.
    static QUrl folderOf(const QUrl& url);

private:
    QDBusConnection bus_;
    OpenFolder openFolder_;
};

} // namespace kv

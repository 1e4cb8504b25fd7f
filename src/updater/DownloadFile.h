#pragma once
// The file a download is written into: created new (O_EXCL, 0600) in a folder that must be the
// current user's own and closed to everyone else, written as the body arrives, and removed again
// unless it is kept.
#include <QByteArray>
#include <QString>

namespace kv {

class DownloadFile {
public:
    DownloadFile() = default;
    ~DownloadFile() { discard(); }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates `folder`/`name`. Refused when the folder is a link, not a folder, not owned by the
    // effective user or open to group or others, or when the name exists already.
    bool create(const QString& folder, const QString& name);
    // Appends `bytes`; false after a write error.
    bool write(const QByteArray& bytes);
    // Flushes and closes the file and hands it over: it is no longer removed. Its path, or empty
    // after an error (the file is then removed).
    QString keep();
    // Closes and removes the file (nothing when there is none).
    void discard();

    QString path() const { return path_; }
    // What went wrong last, as the system says it.
    QString errorString() const { return error_; }

private:
    bool fail(const QString& what);
    void closeAll();

    int dirFd_ = -1;
    int fd_ = -1;
    QString path_;
    QByteArray name_;
    QString error_;
};

} // namespace kv

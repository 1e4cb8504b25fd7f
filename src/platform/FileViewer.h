#pragma once
// Shows a file selected in the desktop's file manager. Fire-and-forget: nothing comes back.
#include <QUrl>

namespace kv {

class FileViewer {
public:
    virtual ~FileViewer() = default;

    // Opens a file-manager window with the file at `url` (a local file URL) selected.
    virtual void showItem(const QUrl& url) = 0;

    // The desktop's file manager.
    static FileViewer& system();
};

} // namespace kv

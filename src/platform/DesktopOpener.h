#pragma once
// Hands links and folders to the desktop's registered handler, and does nothing, silently, where the
// desktop has none: no launcher to call, or no application registered for the link's scheme or the
// item's type.
#include <QString>
#include <QUrl>

#include <functional>

namespace kv {

class DesktopOpener {
public:
    struct Probe {
        // Whether the desktop's launcher (xdg-open) can be called.
        std::function<bool()> launcher;
        // Whether an installed application is registered for the type.
        std::function<bool(const QString& mimeType)> handler;
        // Hands the URL on; called only when both answers are yes.
        std::function<void(const QUrl&)> open;
    };

    // The launcher on the search path, the desktop entry database, QDesktopServices.
    static Probe standard();
    explicit DesktopOpener(Probe probe = standard());
    // The opener of the running application.
    static const DesktopOpener& system();
    // Replaces the probe of the running application's opener (tests stand in for the desktop with
    // it); `standard()` puts the real one back.
    static void setSystemProbe(Probe probe);

    // "x-scheme-handler/<scheme>" for a link, the file's type for a local file ("inode/directory"
    // for a folder); empty for what cannot be opened.
    static QString mimeType(const QUrl& url);
    // Whether `url` would be opened.
    bool canOpen(const QUrl& url) const;
    // Opens `url` when it can; otherwise nothing happens and nothing is reported. Returns whether it
    // was handed on.
    bool open(const QUrl& url) const;

private:
    Probe probe_;
};

} // namespace kv

/*
 * Hands a URL on only after its type is known and the probe has confirmed a launcher and a handler
 * for that type. One shared instance serves the application, and its probe can be swapped.
 */
#include "platform/DesktopOpener.h"

#include "platform/linux/MimeHandlers.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace kv {

DesktopOpener::Probe DesktopOpener::standard() {
    Probe p;
    // QDesktopServices calls xdg-open; without it Qt prints a warning and opens nothing.
    p.launcher = [] { return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(); };
    p.handler = [](const QString& type) { return hasMimeHandler(type); };
    p.open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return p;
}

DesktopOpener::DesktopOpener(Probe probe) : probe_(std::move(probe)) {}

namespace {

DesktopOpener& running() {
    // Built on first use; setSystemProbe assigns to this same object, so references from system()
    // stay valid and use the new probe.
    static DesktopOpener opener;
    return opener;
}

} // namespace

const DesktopOpener& DesktopOpener::system() { return running(); }

void DesktopOpener::setSystemProbe(Probe probe) { running() = DesktopOpener(std::move(probe)); }

QString DesktopOpener::mimeType(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    if (!url.isLocalFile()) return QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const QFileInfo info(url.toLocalFile());
    if (info.isDir()) return QStringLiteral("inode/directory");
    // The empty type makes canOpen refuse a missing file.
    if (!info.exists()) return {};
    return QMimeDatabase().mimeTypeForFile(info).name();
}

bool DesktopOpener::canOpen(const QUrl& url) const {
    const QString type = mimeType(url);
    // Checks stop at the first no, and an unset function counts as no.
    return !type.isEmpty() && probe_.launcher && probe_.launcher() && probe_.handler && probe_.handler(type);
}

bool DesktopOpener::open(const QUrl& url) const {
    if (!canOpen(url) || !probe_.open) return false;
    probe_.open(url);
    // True means handed on; the probe's open reports no result.
    return true;
}

} // namespace kv

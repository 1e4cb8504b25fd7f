/*
 * Turns a fixed set of settings destinations into links and hands them to the desktop. `open`
 * takes its URL from `link`, which puts the scheme before the text `identifier` picks for the
 * pane.
 */
#include "core/SystemSettingsPane.h"

#include "platform/DesktopOpener.h"

#include <QUrl>

namespace kv {

const SystemSettingsPane SystemSettingsPane::input{SystemSettingsPane::Case::input};
const SystemSettingsPane SystemSettingsPane::fullDiskAccess{SystemSettingsPane::Case::fullDiskAccess};
const SystemSettingsPane SystemSettingsPane::loginItems{SystemSettingsPane::Case::loginItems};

QString SystemSettingsPane::identifier() const {
    switch (case_) {
    case Case::input: return QStringLiteral("com.apple.preference.security?Privacy_ListenEvent");
    case Case::fullDiskAccess: return QStringLiteral("com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles");
    case Case::loginItems: return QStringLiteral("com.apple.LoginItems-Settings.extension");
    }
    return {};
}

QString SystemSettingsPane::link() const { return QStringLiteral("x-apple.systempreferences:") + identifier(); }

bool SystemSettingsPane::canOpen() {
    // Only the bare scheme is asked about, so one answer holds for every pane.
    return DesktopOpener::system().canOpen(QUrl(QStringLiteral("x-apple.systempreferences:")));
}

void SystemSettingsPane::open() const { open(DesktopOpener::system()); }

void SystemSettingsPane::open(const DesktopOpener& opener) const {
    // Strict mode rejects a malformed link instead of repairing it, and such a link is dropped
    // silently.
    const QUrl url(link(), QUrl::StrictMode);
    if (!url.isValid()) return;
    opener.open(url);
}

} // namespace kv

#include "core/SystemSettingsPane.h"

#include <QDesktopServices>
#include <QUrl>

namespace kv {

const SystemSettingsPane SystemSettingsPane::input{SystemSettingsPane::Case::input};

QString SystemSettingsPane::identifier() const {
    switch (case_) {
    case Case::input: return QStringLiteral("com.apple.preference.security?Privacy_ListenEvent");
    }
    return {};
}

QString SystemSettingsPane::link() const { return QStringLiteral("x-apple.systempreferences:") + identifier(); }

void SystemSettingsPane::open() const {
    const QUrl url(link(), QUrl::StrictMode);
    if (!url.isValid()) return;
    QDesktopServices::openUrl(url);
}

} // namespace kv

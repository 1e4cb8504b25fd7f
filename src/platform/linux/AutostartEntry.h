#pragma once
// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/kestravine.desktop, written
// whole, atomically and owner-only.
#include "platform/LoginItemService.h"

#include <QString>

#include <optional>

namespace kv {

class AutostartEntry final : public LoginItemService {
public:
    // `configHome` is normally $XDG_CONFIG_HOME; `executable` the program to start.
    AutostartEntry(QString configHome, QString executable);

    QString path() const { return path_; }
    // Where the entry lives for `configHome`.
    static QString pathIn(const QString& configHome);

    // Enabled while our entry is there and neither hidden nor switched off by the desktop.
    LoginItemStatus status() const override;
    bool registerApp() override;
    // Removing an entry that is not there succeeds.
    bool unregisterApp() override;

    // One argument of an Exec line as the desktop-entry rules want it: quoted when it holds a reserved
    // character (with ", ` and $ escaped inside the quotes), then escaped as a string value. Nothing for
    // an argument that no Exec line can carry (empty, with control characters) or that the desktops'
    // autostart readers refuse although it is written by the rules (holding "%" or "\").
    static std::optional<QString> execArgument(const QString& argument);

private:
    QString path_;
    QString executable_;
};

} // namespace kv

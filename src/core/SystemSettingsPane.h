#pragma once
// Links into the system settings: each destination is opened as a URL by whatever handler the
// desktop has registered for it; where none exists nothing happens.
#include <QString>

namespace kv {

class DesktopOpener;

class SystemSettingsPane {
public:
    // The Input Monitoring page.
    static const SystemSettingsPane input;
    // The Full Disk Access list of the privacy settings.
    static const SystemSettingsPane fullDiskAccess;
    // The login items settings.
    static const SystemSettingsPane loginItems;

    // The pane's identifier, appended to the scheme to form its link.
    QString identifier() const;
    // "x-apple.systempreferences:" followed directly by the identifier.
    QString link() const;
    // Asks the desktop to open the link. Nothing is reported, also when nothing opens it: without a
    // handler for the scheme the link is not handed on at all.
    void open() const;
    // Whether an installed application handles the link's scheme, so that `open()` shows something.
    static bool canOpen();
    void open(const DesktopOpener& opener) const;

    bool operator==(const SystemSettingsPane&) const = default;

private:
    enum class Case { input, fullDiskAccess, loginItems };
    explicit constexpr SystemSettingsPane(Case c) : case_(c) {}
    Case case_;
};

} // namespace kv

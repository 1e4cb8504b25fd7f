// The capture tools' names through gettext, in the text domains of the tools themselves: the
// translation a tool would use for the user's languages (LANGUAGE, then LC_ALL, LC_MESSAGES and
// LANG, as the process locale was set from them at start) is the one its saved files carry.
#include "platform/DesktopCaptureNames.h"

#include <QFile>

#include <libintl.h>

#include <array>
#include <cstring>

namespace kv {

namespace {

struct ToolName {
    const char* domain;
    const char* msgid;
    bool screencast;
};

// The message ids under which the tools keep their file names, in every form their releases used.
constexpr std::array<ToolName, 16> kToolNames{{
    {"gnome-screenshot", "Screenshot from %s.%s", false},
    {"gnome-screenshot", "Screenshot from %s - %d.%s", false},
    {"gnome-screenshot", "Screenshot from %s.png", false},
    {"gnome-screenshot", "Screenshot from %s - %d.png", false},
    {"gnome-shell", "Screenshot from %s", false},
    {"gnome-shell", "Screenshot From %s", false},
    {"gnome-settings-daemon", "Screenshot from %s", false},
    {"gnome-settings-daemon", "Screenshot from %s.png", false},
    {"gnome-settings-daemon", "Screenshot from %s - %d.png", false},
    {"gnome-settings-daemon", "Screencast from %d %t.webm", true},
    {"xfce4-screenshooter", "Screenshot", false},
    {"gnome-shell", "Screencast from %d %t", true},
    {"gnome-shell", "Screencast From %d %t", true},
    {"gnome-shell", "Screencast from %d %t.webm", true},
    {"gnome-shell", "Screencast from %s", true},
    {"gnome-shell", "Screencast From %s", true},
}};

void addOnce(QStringList& list, const QString& name) {
    if (!name.isEmpty() && !list.contains(name)) list.append(name);
}

} // namespace

DesktopCaptureNames DesktopCaptureNames::english() {
    return {{QStringLiteral("Screenshot")}, {QStringLiteral("Screencast")}};
}

DesktopCaptureNames DesktopCaptureNames::installed(const QString& catalogFolder) {
    DesktopCaptureNames names = english();
    for (const ToolName& t : kToolNames) {
        if (!catalogFolder.isEmpty()) bindtextdomain(t.domain, QFile::encodeName(catalogFolder).constData());
        // The tools' catalogs may be in any encoding; the names are compared as Unicode text.
        bind_textdomain_codeset(t.domain, "UTF-8");
        const char* translated = dgettext(t.domain, t.msgid);
        // An untranslated name is the English one, already known.
        if (std::strcmp(translated, t.msgid) == 0) continue;
        addOnce(t.screencast ? names.screencasts : names.screenshots, QString::fromUtf8(translated));
    }
    return names;
}

} // namespace kv

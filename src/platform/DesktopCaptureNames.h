#pragma once
// The default file names this platform's own capture tools give what they save, in English and in
// the user's languages.
//
// GNOME Screenshot and GNOME Shell save "Screenshot from 2026-12-16 21-46-43.png", KDE Spectacle
// "Screenshot_20261216_214643.png", Xfce "Screenshot_2026-12-16_21-46-43.png"; GNOME Shell's and
// KDE's screen recorders save "Screencast from 2026-12-16 21-46-43.webm" and
// "Screencast_20261216_214643.webm". On a translated desktop the tools take the name from their
// own message catalogs: "Bildschirmfoto vom %s", "Снимок экрана от %s", "%s屏幕截图".
#include <QString>
#include <QStringList>

namespace kv {

struct DesktopCaptureNames {
    // Each name is either a word the saved name begins with ("Screenshot") or a template whose
    // placeholders ("%s", "%d", "%t") stand for the time of the capture, a counter, or, after a dot,
    // the file's format ("Bildschirmfoto vom %s - %d.%s").
    QStringList screenshots;
    QStringList screencasts;

    // The English names, which every tool uses untranslated.
    static DesktopCaptureNames english();
    // The English names plus their translations, in the user's languages, from the message catalogs
    // of the installed capture tools, looked up the way the tools look them up (gettext, with the
    // languages the environment names). `catalogFolder`, when given, is where the tools' catalogs
    // are looked for instead of the system's folder. Reads process-wide state only: call it from one
    // thread at a time.
    static DesktopCaptureNames installed(const QString& catalogFolder = {});

    bool operator==(const DesktopCaptureNames&) const = default;
};

} // namespace kv

#include "platform/linux/AutostartEntry.h"

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/OwnerOnlyFiles.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

QString AutostartEntry::pathIn(const QString& configHome) {
    return configHome + QStringLiteral("/autostart/kestravine.desktop");
}

AutostartEntry::AutostartEntry(QString configHome, QString executable)
    : path_(pathIn(configHome)), executable_(std::move(executable)) {}

LoginItemStatus AutostartEntry::status() const {
    const auto bytes = readOwnedRegularFile(path_);
    if (!bytes) return LoginItemStatus::notRegistered;
    const DesktopEntry e = DesktopEntry::parse(*bytes);
    const bool on = e.value(QStringLiteral("Type")) == QStringLiteral("Application") && e.value(QStringLiteral("Exec"))
                    && !e.boolean(QStringLiteral("Hidden"))
                    && e.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QStringLiteral("false");
    return on ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

bool AutostartEntry::registerApp() {
    const auto exec = execArgument(executable_);
    if (!exec) return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Kestravine\nExec=") + *exec
                         + QStringLiteral("\n");
    return writeOwnerOnlyFile(path_, text.toUtf8());
}

bool AutostartEntry::unregisterApp() {
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink()) return true;
    return QFile::remove(path_);
}

std::optional<QString> AutostartEntry::execArgument(const QString& argument) {
    if (argument.isEmpty()) return std::nullopt;
    // Quoted and doubled as the rules say, a percent sign or a backslash still makes GLib and systemd's autostart
    // generator refuse the whole entry: nothing would start at login while the entry looks registered.
    if (argument.contains(QLatin1Char('%')) || argument.contains(QLatin1Char('\\'))) return std::nullopt;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (const QChar c : argument) {
        if (c.category() == QChar::Other_Control) return std::nullopt;
        quote = quote || reserved.contains(c);
    }
    QString arg;
    for (const QChar c : argument) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')))
            arg += QLatin1Char('\\');
        arg += c;
    }
    if (quote) arg = QLatin1Char('"') + arg + QLatin1Char('"');
    // The Exec value is itself a string value, whose own escape character is the backslash.
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return arg;
}

} // namespace kv

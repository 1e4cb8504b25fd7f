/*
 * Reads sysfs attributes as text or numbers and lists folders in name order; the number reader
 * builds on the text reader, so an unreadable file and unparsable text both come out as nullopt.
 */
#include "platform/linux/SysfsFile.h"

#include <QDir>
#include <QFile>

namespace kv {

std::optional<QString> readSysfsText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Attributes are one short line; a bound keeps an odd file from being read whole.
    QString text = QString::fromUtf8(f.read(64 * 1024));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

std::optional<double> readSysfsNumber(const QString& path) {
    const std::optional<QString> text = readSysfsText(path);
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QStringList sortedEntries(const QString& folder, const QString& prefix) {
    QDir dir(folder);
    const QStringList filters = prefix.isEmpty() ? QStringList() : QStringList{prefix + QLatin1Char('*')};
    // An empty filter list matches every name; names starting with a dot stay out, since
    // QDir::Hidden is not set.
    return dir.entryList(filters, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace kv

#include "core/AppInfo.h"

#include "platform/ProcessTable.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/IconFiles.h"

#include <QCache>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace kv {

namespace {

constexpr int kNameLimit = 256;
constexpr int kIconLimit = 64;
constexpr int kIconPixels = 64;
constexpr int kIconPoints = 32;

QHash<QString, QString>& names() {
    static QHash<QString, QString> cache;
    return cache;
}

QCache<QString, QImage>& icons() {
    static QCache<QString, QImage> cache(kIconLimit);
    return cache;
}

ProcessTable*& processTable() {
    static ProcessTable* table = nullptr;
    return table;
}

QString withoutAppSuffix(QString name) {
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    return name;
}

// Whether an identifier reads as reverse-DNS ("org.gnome.Nautilus"): three or more pieces, the last one
// holding a letter. Desktop-entry and sandbox identifiers have that form; a program known only by its
// executable ("gst-launch-1.0", "python3.11", "soffice.bin", "pacat") does not.
bool isReverseDns(const QStringList& pieces) {
    return pieces.size() >= 3 && std::any_of(pieces.last().cbegin(), pieces.last().cend(), [](QChar c) { return c.isLetter(); });
}

// The fallback name. A reverse-DNS identifier gives its last dot-separated piece, first letter of each
// word upper-case and the rest lower-case; a word is a run of letters, so a letter after a digit or a
// dash starts one ("3dviewer" → "3Dviewer"). Any other identifier is a program's own name, dots
// included, and is shown as it is.
QString fallbackName(const QString& bundleID) {
    const QStringList pieces = bundleID.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (!isReverseDns(pieces)) return bundleID;
    QString out = pieces.last().toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            if (wordStart) c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

std::optional<QString> runningName(const QString& bundleID) {
    ProcessTable& table = processTable() ? *processTable() : ProcessTable::system();
    for (const RunningProcess& p : table.applications()) {
        if (p.appId != bundleID) continue;
        // Only the first instance counts, named by the entry its launcher started.
        if (!p.desktopFile) return std::nullopt;
        const auto entry = DesktopEntry::read(*p.desktopFile);
        if (!entry) return std::nullopt;
        auto n = entry->localized(QStringLiteral("Name"));
        if (n && n->isEmpty()) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

// Draws `source` centred into a 64 × 64 transparent image.
QImage redraw(const QImage& source) {
    QImage out(kIconPixels, kIconPixels, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        QImage fallback = source.scaled(kIconPoints, kIconPoints, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fallback.setDevicePixelRatio(1);
        return fallback;
    }
    out.fill(Qt::transparent);
    const QImage scaled = source.scaled(kIconPixels, kIconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage((kIconPixels - scaled.width()) / 2, (kIconPixels - scaled.height()) / 2, scaled);
    }
    out.setDevicePixelRatio(2.0);
    return out;
}

std::optional<QImage> loadIcon(const QString& iconValue) {
    for (const QString& file : iconFiles(iconValue, kIconPixels)) {
        QImageReader reader(file);
        if (reader.format() == "svg" || reader.format() == "svgz") reader.setScaledSize(QSize(kIconPixels, kIconPixels));
        const QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    return std::nullopt;
}

} // namespace

QString AppInfo::name(const QString& bundleID) {
    if (bundleID == kSystemServices) return kSystemServices;
    if (const auto it = names().constFind(bundleID); it != names().constEnd()) return *it;

    QString result;
    const auto app = findApplication(bundleID);
    if (app) {
        result = withoutAppSuffix(app->entry.localized(QStringLiteral("Name")).value_or(QString()));
        // An entry without a name is shown by its file's name, as a file manager would.
        if (result.isEmpty()) result = app->path.section(QLatin1Char('/'), -1);
    } else if (auto running = runningName(bundleID)) {
        result = *running;
    } else {
        result = fallbackName(bundleID);
    }
    if (names().size() >= kNameLimit) names().clear(); // start again rather than evict one by one
    names().insert(bundleID, result);
    return result;
}

std::optional<QUrl> AppInfo::url(const QString& bundleID) {
    if (bundleID == kSystemServices) return std::nullopt;
    const auto app = findApplication(bundleID);
    if (!app) return std::nullopt;
    return QUrl::fromLocalFile(app->path);
}

std::optional<QImage> AppInfo::icon(const QString& bundleID) {
    if (const QImage* cached = icons().object(bundleID)) return *cached;
    if (bundleID == kSystemServices) return std::nullopt;
    const auto app = findApplication(bundleID);
    if (!app) return std::nullopt;
    const auto source = loadIcon(app->entry.value(QStringLiteral("Icon")).value_or(QString()));
    if (!source) return std::nullopt; // nothing cached, so an icon installed later is found
    const QImage finished = redraw(*source);
    icons().insert(bundleID, new QImage(finished));
    return finished;
}

void AppInfo::setProcessTable(ProcessTable* table) { processTable() = table; }

void AppInfo::clearCaches() {
    names().clear();
    icons().clear();
}

} // namespace kv

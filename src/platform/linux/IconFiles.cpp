/*
 * Gathers image files for an icon name from each data folder's hicolor sizes and pixmaps, gives
 * each file a rank, and sorts by rank. The rank comes from the folder a file lies in, not from the
 * image itself. An absolute path skips the search and is returned alone if it is a file.
 */
#include "platform/linux/IconFiles.h"

#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace kv {

namespace {

struct Candidate {
    QString path;
    int rank; // lower is better
};

const QStringList kExtensions = {QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("xpm")};

int rankForSize(int size, int pixels) {
    if (size <= 0) return 1'000'000; // unknown size
    if (size >= pixels) return size - pixels;
    // The offset puts smaller sizes after larger ones: for 48 pixels, 64 ranks 16, 256 ranks 208,
    // and 32 ranks 100016.
    return 100'000 + (pixels - size);
}

// Files in `folder` named `name` with one of the image extensions.
void collect(const QString& folder, const QString& name, int rank, std::vector<Candidate>& out) {
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Readable)) {
        // Cuts just the last suffix, so the name "org.foo.App" matches "org.foo.App.png".
        if (f.completeBaseName() != name || !kExtensions.contains(f.suffix())) continue;
        out.push_back({f.filePath(), rank});
    }
}

} // namespace

QStringList iconFiles(const QString& icon, int pixels) {
    if (icon.isEmpty()) return {};
    if (QDir::isAbsolutePath(icon)) return QFileInfo(icon).isFile() ? QStringList{icon} : QStringList{};
    // A bare name: anything with a folder separator is not a theme name.
    if (icon.contains(QLatin1Char('/'))) return {};
    QString name = icon;
    for (const QString& ext : kExtensions)
        if (name.endsWith(QLatin1Char('.') + ext)) name.chop(ext.size() + 1); // tolerated by most launchers

    std::vector<Candidate> found;
    for (const QString& data : dataFolders()) {
        const QDir theme(data + QStringLiteral("/icons/hicolor"));
        for (const QString& sizeDir : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            int rank;
            if (sizeDir == QStringLiteral("scalable")) {
                rank = -1;
            } else {
                // "48x48" or "256x256@2".
                const QString side = sizeDir.section(QLatin1Char('x'), 0, 0);
                int scale = 1;
                if (const qsizetype at = sizeDir.indexOf(QLatin1Char('@')); at >= 0) scale = std::max(1, sizeDir.mid(at + 1).toInt());
                // "256x256@2" counts as 512. A folder name that does not start with a number gives
                // 0, the unknown size, and ranks last with the pixmaps.
                rank = rankForSize(side.toInt() * scale, pixels);
            }
            collect(theme.filePath(sizeDir) + QStringLiteral("/apps"), name, rank, found);
        }
        collect(data + QStringLiteral("/pixmaps"), name, rankForSize(0, pixels), found);
    }
    // Stable, so files of equal rank keep the order of the data folders.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    QStringList out;
    for (const Candidate& c : found) out << c.path;
    return out;
}

} // namespace kv

/*
 * Builds the list of four paths anew on each call, from the data folder, the defaults file and the
 * config home.
 */
#include "shell/AppFiles.h"

#include "core/HistoryFiles.h"
#include "platform/DataFolders.h"
#include "platform/linux/AutostartEntry.h"

namespace kv {

QStringList atomicallyWrittenFiles() {
    const QString data = dataFolder() + QLatin1Char('/');
    return {data + QLatin1String(HistoryFiles::kEventsName), data + QLatin1String(HistoryFiles::kStateName),
            defaultsFile(), AutostartEntry::pathIn(configHome())};
}

} // namespace kv

/*
 * Pairs each day count, the value the picker writes to the settings, with its label.
 */
#include "settings/HistoryLength.h"

namespace kv {

std::vector<std::pair<qint64, QString>> historyLengthOptions() {
    return {{7, QStringLiteral("7d")},
            {30, QStringLiteral("30d")},
            {90, QStringLiteral("90d")},
            {365, QStringLiteral("1y")},
            {0, QStringLiteral("All")}};
}

} // namespace kv

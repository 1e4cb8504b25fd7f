#pragma once
// The choices of how long the history is kept, in days, in the order they are offered. 0 keeps
// everything.
#include <QString>

#include <utility>
#include <vector>

namespace kv {

std::vector<std::pair<qint64, QString>> historyLengthOptions();

} // namespace kv

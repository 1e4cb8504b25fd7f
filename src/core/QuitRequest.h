#pragma once
// Asking every running instance of an application to quit.
#include "platform/ProcessTable.h"
#include "platform/PlatformWords.h"

#include <QString>

#include <optional>
#include <unistd.h>

namespace kv {

inline const QString kQuitUnavailable = QStringLiteral("That app is no longer available to quit.");
inline const QString kQuitDeclined = PlatformWords::quitDeclined();

// Sends SIGTERM to every process of `table` whose application is exactly `bundleID`, except the
// process `self`. Nothing when every request was sent; otherwise the sentence to show the user.
std::optional<QString> requestQuitApp(const QString& bundleID, ProcessTable& table = ProcessTable::system(),
                                      pid_t self = getpid());

} // namespace kv

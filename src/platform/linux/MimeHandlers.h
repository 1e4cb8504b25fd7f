#pragma once
// The desktop's registry of which application opens which type: the mimeapps.list files (defaults
// and added associations), the mimeinfo.cache of each application folder, and the MimeType key of
// the installed desktop entries. A scheme's links have the type "x-scheme-handler/<scheme>".
#include <QString>

namespace kv {

// Whether an installed application is registered for `mimeType`.
bool hasMimeHandler(const QString& mimeType);

} // namespace kv

#pragma once
// Whether the desktop has an application that opens links of a scheme.
#include <QString>

namespace kv {

// True when an installed application declares it handles "x-scheme-handler/<scheme>".
bool hasSchemeHandler(const QString& scheme);

} // namespace kv

#pragma once
// How a view names a capture file's type.
#include <QString>

namespace kv {

struct CaptureFile;

// The name this desktop gives the file's type (the shared MIME database's description, else its
// name), found from the stored type identifier through the extension table of the capture records,
// else from the path's extension; the stored text where neither names a known type. The stored value
// itself never changes.
QString shownFileType(const CaptureFile& file);

} // namespace kv

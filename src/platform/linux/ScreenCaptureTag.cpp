#include "platform/ScreenCaptureTag.h"

#include "platform/BeneathRoot.h"

#include <sys/xattr.h>

#include <cerrno>

namespace kv {

ScreenCaptureTagRead readScreenCaptureTag(const std::string& path) {
    char buf[kScreenCaptureTagMaxBytes];
    const ssize_t n = ::lgetxattr(path.c_str(), kScreenCaptureTagAttribute, buf, sizeof buf);
    if (n < 0) return {errno, {}};
    return {0, QByteArray(buf, static_cast<qsizetype>(n))};
}

// There is no *at form of the attribute calls: the folder is reached through its descriptor's own
// path, and only the last component, not followed, is looked up by name.
ScreenCaptureTagRead readScreenCaptureTagAt(int dirFd, const std::string& name) {
    return readScreenCaptureTag(descriptorPath(dirFd) + "/" + name);
}

} // namespace kv

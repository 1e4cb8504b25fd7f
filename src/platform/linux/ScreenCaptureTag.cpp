#include "platform/ScreenCaptureTag.h"

#include <sys/xattr.h>

#include <cerrno>

namespace kv {

ScreenCaptureTagRead readScreenCaptureTag(const std::string& path) {
    char buf[kScreenCaptureTagMaxBytes];
    const ssize_t n = ::lgetxattr(path.c_str(), kScreenCaptureTagAttribute, buf, sizeof buf);
    if (n < 0) return {errno, {}};
    return {0, QByteArray(buf, static_cast<qsizetype>(n))};
}

} // namespace kv

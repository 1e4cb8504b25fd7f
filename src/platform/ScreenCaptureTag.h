#pragma once
// The extended attribute the system's screenshot and screen-recording tools put on what they save:
// a property-list Boolean, kept here under the user namespace.
#include <QByteArray>

#include <string>

namespace kv {

inline constexpr char kScreenCaptureTagAttribute[] = "user.com.apple.metadata:kMDItemIsScreenCapture";
inline constexpr int kScreenCaptureTagMaxBytes = 256;

struct ScreenCaptureTagRead {
    int error = 0;    // errno of a failed read (ENODATA when the file has no tag, ERANGE when it is too long)
    QByteArray value; // the bytes read, at most kScreenCaptureTagMaxBytes
};

// Reads the tag of `path` itself (a symbolic link's own attribute, not its target's).
ScreenCaptureTagRead readScreenCaptureTag(const std::string& path);
// The tag of the entry `name` of the open folder `dirFd` (a link's own attribute).
ScreenCaptureTagRead readScreenCaptureTagAt(int dirFd, const std::string& name);

} // namespace kv

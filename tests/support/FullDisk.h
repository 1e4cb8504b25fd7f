#pragma once
// Two ways to make file writes fail as on a full disk:
// - SmallTmpfs: a real small file system mounted by the test (needs the right to mount; callers skip
//   with a message where mounting is refused), filled up with fill() or made read-only.
// - FileSizeLimit: the process's file-size limit lowered for a while, so a write past it fails (EFBIG)
//   on any file system and for any user.
#include "support/TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kv::test {

class SmallTmpfs {
public:
    explicit SmallTmpfs(const char* size = "256k") {
        const QByteArray at = QFile::encodeName(dir_.path());
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::mount("kv-full-disk", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
            mounted_ = true;
        else
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // Mounts it again read-only: every write into it then fails (EROFS), also for root.
    bool makeReadOnly() {
        if (::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
            return true;
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Why mounting failed.
    QString error() const { return error_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.file(name); }

    // Takes every free block: afterwards a write of even one byte to a new file fails with ENOSPC.
    bool fill() {
        const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'f');
        for (;;) {
            if (::write(fd, block.constData(), block.size()) > 0) continue;
            if (errno == EINTR) continue;
            break;
        }
        const bool full = errno == ENOSPC;
        // Smaller writes take the last partial block.
        while (full && ::write(fd, "f", 1) == 1) {
        }
        ::close(fd);
        return full;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    QString error_;
};

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

} // namespace kv::test

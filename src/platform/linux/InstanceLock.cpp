#include "platform/linux/InstanceLock.h"

#include "platform/linux/OwnerOnlyFiles.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr std::array<const char*, 3> kStageWords = {"starting\n", "running\n", "quitting\n"};

bool isOwnRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

int lockNow(int fd, int how) {
    int rc = 0;
    do rc = ::flock(fd, how | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

InstanceLock::Result InstanceLock::acquire(const QString& folder) {
    release();
    if (!secureOwnedFolder(folder)) return Result::folderUnusable;
    return acquireFile(folder + QLatin1Char('/') + QLatin1String(kFileName));
}

InstanceLock::Result InstanceLock::acquireFile(const QString& file) {
    release();
    const QByteArray path = QFile::encodeName(file);
    // Never through a link, and never a descriptor a child process keeps: a child that outlived the
    // application would otherwise hold its lock.
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!fd || !isOwnRegularFile(fd.get())) return Result::failed;
    if (lockNow(fd.get(), LOCK_EX) != 0) return errno == EWOULDBLOCK ? Result::held : Result::failed;
    fd_ = std::move(fd);
    // Whatever an earlier holder wrote is stale now.
    setStage(Stage::starting);
    return Result::acquired;
}

bool InstanceLock::setStage(Stage stage) {
    if (!fd_) return false;
    const char* word = kStageWords[std::size_t(stage)];
    const auto size = ssize_t(std::char_traits<char>::length(word));
    return ::pwrite(fd_.get(), word, size_t(size), 0) == size && ::ftruncate(fd_.get(), size) == 0;
}

std::optional<InstanceLock::Stage> InstanceLock::stageOf(const QString& file) {
    UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd || !isOwnRegularFile(fd.get())) return std::nullopt;
    // A shared lock is granted only while nobody holds the file: then what it says is stale.
    if (lockNow(fd.get(), LOCK_SH) == 0) return std::nullopt;
    char buffer[16];
    const ssize_t n = ::pread(fd.get(), buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    const QByteArrayView text(buffer, n);
    for (std::size_t i = 0; i < kStageWords.size(); ++i)
        if (text == QByteArrayView(kStageWords[i])) return Stage(i);
    return std::nullopt;
}

} // namespace kv

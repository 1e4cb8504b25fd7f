#include "platform/linux/InstanceLock.h"

#include "platform/linux/LockHolder.h"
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

// The file holds "<stage> <pid>\n".
constexpr std::array<const char*, 3> kStageWords = {"starting", "running", "quitting"};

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
    const QByteArray text = QByteArray(kStageWords[std::size_t(stage)]) + ' ' + QByteArray::number(qint64(::getpid())) + '\n';
    const auto size = ssize_t(text.size());
    return ::pwrite(fd_.get(), text.constData(), size_t(size), 0) == size && ::ftruncate(fd_.get(), size) == 0;
}

std::optional<InstanceLock::Stage> InstanceLock::stageOf(const QString& file) {
    const std::optional<Holder> holder = holderOf(file);
    return holder ? holder->stage : std::nullopt;
}

std::optional<InstanceLock::Holder> InstanceLock::holderOf(const QString& file, bool confirm) {
    UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd || !isOwnRegularFile(fd.get())) return std::nullopt;
    // A shared lock is granted only while nobody holds the file: then what it says is stale.
    if (lockNow(fd.get(), LOCK_SH) == 0) return std::nullopt;
    Holder holder;
    holder.pid = flockHolder(fd.get(), confirm);
    char buffer[32];
    const ssize_t n = ::pread(fd.get(), buffer, sizeof buffer, 0);
    if (n <= 0 || buffer[n - 1] != '\n') return holder;
    const QByteArray text(buffer, n - 1);
    const qsizetype space = text.indexOf(' ');
    if (space < 0) return holder;
    bool ok = false;
    const qint64 written = text.sliced(space + 1).toLongLong(&ok);
    // The holder wrote its id as its own pid namespace numbers it.
    if (!ok || written <= 0 || (holder.pid > 0 && ownNamespacePid(holder.pid) != written)) return holder;
    const QByteArray word = text.first(space);
    for (std::size_t i = 0; i < kStageWords.size(); ++i)
        if (word == kStageWords[i]) holder.stage = Stage(i);
    return holder;
}

} // namespace kv

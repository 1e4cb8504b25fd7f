// Installing an offered release: download into a private work folder, check the signed checksum list
// and the archive's digest, unpack and check the application, then swap it in and relaunch, or leave
// it for the user to install by hand.
#include "platform/BackgroundJob.h"
#include "platform/DesktopOpener.h"
#include "platform/RealPath.h"
#include "updater/BundleInfo.h"
#include "updater/UpdateLeftovers.h"
#include "updater/UpdateManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

QString newUuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString systemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// A new folder only the current user can enter: made here (never one that was there before) and
// checked afterwards, so a link or a folder planted by someone else is refused.
std::variant<QString, UpdateFailure> makePrivateFolder(const QString& parent, const QString& name) {
    // Qt gives an empty temporary folder when TMPDIR names one that does not exist.
    if (parent.isEmpty() || QDir::isRelativePath(parent)) return FileSystemError{QStringLiteral("No temporary folder")};
    const QString path = parent + QLatin1Char('/') + name;
    const QByteArray bytes = QFile::encodeName(path);
    if (::mkdir(bytes.constData(), 0700) != 0) return FileSystemError{systemError(QStringLiteral("Cannot create ") + path)};
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return FileSystemError{QStringLiteral("The update folder is not private to the current user.")};
    return path;
}

void removeTree(const QString& path) {
    if (!path.isEmpty()) QDir(path).removeRecursively();
}

} // namespace

QString UpdateManager::runningApp() const {
    const QString folder = options_.appFolder.isEmpty() ? BundleInfo::runningAppFolder() : options_.appFolder;
    return realPath(folder).value_or(folder);
}

bool UpdateManager::isPrivateWritableFolder(const QString& folder) {
    const QByteArray bytes = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Others who may write there could swap the staged copy before the script moves it into place.
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) return false;
    return ::access(bytes.constData(), W_OK) == 0;
}

void UpdateManager::installAvailableUpdate() {
    const auto release = releaseOf(state_);
    if (!release || isBusy(state_)) return;
    activeRelease_ = release;
    setState(Downloading{*release, 0});

    auto folder = makePrivateFolder(QDir::tempPath(), QStringLiteral("Kestravine-Update-") + newUuidText());
    if (auto* failure = std::get_if<UpdateFailure>(&folder)) {
        failInstall(*release, {}, *failure);
        return;
    }
    const QString workFolder = std::get<QString>(folder);
    workFolder_ = workFolder;
    workFolderHold_ = UpdateLeftovers::holdFolder(workFolder);
    installStop_ = std::make_shared<InstallStop>();
    downloadFile(releaseDownloadURL(), workFolder, [this, release = *release, workFolder](const DownloadResult& r) {
        if (const auto* failure = std::get_if<UpdateFailure>(&r)) failInstall(release, workFolder, *failure);
        else installDownloaded(release, workFolder, std::get<QString>(r));
    });
}

void UpdateManager::installDownloaded(const Release& release, const QString& workFolder, const QString& downloaded) {
    const QString archive = workFolder + QLatin1Char('/') + kArchiveName;
    if (::rename(QFile::encodeName(downloaded).constData(), QFile::encodeName(archive).constData()) != 0) {
        failInstall(release, workFolder, FileSystemError{systemError(QStringLiteral("Cannot move the download"))});
        return;
    }
    setState(Verifying{release});
    fetchUpdateData(releaseChecksumURL(), [this, release, workFolder](const FetchResult& r) {
        if (const auto* failure = std::get_if<UpdateFailure>(&r)) failInstall(release, workFolder, *failure);
        else installChecksums(release, workFolder, std::get<QByteArray>(r));
    });
}

void UpdateManager::installChecksums(const Release& release, const QString& workFolder, const QByteArray& list) {
    // The list is what proves the archive, so its signature is checked before anything is read by it.
    fetchUpdateData(releaseSignatureURL(), [this, release, workFolder, list](const FetchResult& r) {
        const auto* failure = std::get_if<UpdateFailure>(&r);
        if (failure && !std::holds_alternative<UpdateError>(*failure)) {
            failInstall(release, workFolder, *failure); // the network, not the signature, failed
            return;
        }
        const QByteArray key = options_.publicKey.value_or(builtInPublicKey());
        if (failure || !verifySignature(list, std::get<QByteArray>(r), key)) {
            failInstall(release, workFolder, UpdateError::signatureFailed());
            return;
        }
        const auto expected = parseChecksum(list, kArchiveName);
        if (!expected) {
            failInstall(release, workFolder, UpdateError::checksumFailed());
            return;
        }
        const QString archive = workFolder + QLatin1Char('/') + kArchiveName;
        runInBackground(this, [archive] { return sha256Hex(archive); },
                        [this, release, workFolder, expected = *expected](const std::variant<QString, UpdateFailure>& digest) {
                            if (installStop_ && installStop_->stopped()) return; // stopped at quit
                            if (const auto* failure = std::get_if<UpdateFailure>(&digest)) {
                                failInstall(release, workFolder, *failure);
                            } else if (std::get<QString>(digest).compare(expected, Qt::CaseInsensitive) != 0) {
                                failInstall(release, workFolder, UpdateError::checksumFailed());
                            } else {
                                installVerified(release, workFolder);
                            }
                        });
    });
}

void UpdateManager::installVerified(const Release& release, const QString& workFolder) {
    PlanInput input;
    input.archive = workFolder + QLatin1Char('/') + kArchiveName;
    input.mountPoint = workFolder + QStringLiteral("/mount");
    input.runningApp = runningApp();
    input.runningIsApp = QFileInfo(input.runningApp).suffix() == QLatin1String("app");
    input.expectedIdentifier = BundleInfo::string(input.runningApp, BundleInfo::kIdentifierKey)
                                   .value_or(QStringLiteral(KV_APP_IDENTIFIER));
    input.currentVersion = currentVersion();
    input.releaseVersion = release.version;
    input.workFolder = workFolder;
    input.canReplaceIn = options_.canReplaceIn ? options_.canReplaceIn : &isPrivateWritableFolder;
    if (installStop_) input.stop = installStop_;
    if (::mkdir(QFile::encodeName(input.mountPoint).constData(), 0700) != 0) {
        failInstall(release, workFolder, FileSystemError{systemError(QStringLiteral("Cannot create the unpack folder"))});
        return;
    }
    planRunning_ = true;
    runInBackground(this, [input] { return makeInstallPlan(input); },
                    [this, release, workFolder](const std::variant<InstallPlan, UpdateFailure>& plan) {
                        planRunning_ = false;
                        if (const auto* failure = std::get_if<UpdateFailure>(&plan)) failInstall(release, workFolder, *failure);
                        else installPlanned(release, std::get<InstallPlan>(plan));
                    });
}

std::variant<UpdateManager::InstallPlan, UpdateFailure> UpdateManager::makeInstallPlan(const PlanInput& input) {
    // Stopped at quit: nothing of this installation stays behind.
    const auto stopped = [&input](const QString& staged = {}) -> std::optional<UpdateFailure> {
        if (!input.stop->stopped()) return std::nullopt;
        removeTree(staged);
        removeTree(input.workFolder);
        return CancellationError{};
    };
    if (auto failure = attachDMG(input.archive, input.mountPoint, input.stop.get())) {
        if (auto s = stopped()) return *s;
        detachDMG(input.mountPoint);
        return *failure;
    }
    if (auto s = stopped()) return *s;
    // The application must be a real folder: a link would be copied as a link.
    const QString app = input.mountPoint + QLatin1Char('/') + kAppName;
    const QFileInfo appInfo(app);
    if (!appInfo.isDir() || appInfo.isSymLink()) {
        detachDMG(input.mountPoint);
        return UpdateError::missingApp();
    }
    if (auto failure = verifyAppBundle(app, input.expectedIdentifier, input.currentVersion, input.releaseVersion)) {
        detachDMG(input.mountPoint);
        return *failure;
    }
    const QString target = QFileInfo(input.runningApp).absolutePath();
    if (!input.runningIsApp || !input.canReplaceIn(target)) return ManualMount{input.mountPoint};

    // The staged copy is made here and held while the copy fills it, so no other instance's start-up
    // sweep takes it for a leftover.
    const QString staged = target + QStringLiteral("/.") + UpdateLeftovers::kWorkPrefix + newUuidText() + QStringLiteral(".app");
    if (::mkdir(QFile::encodeName(staged).constData(), 0700) != 0) {
        detachDMG(input.mountPoint);
        return FileSystemError{systemError(QStringLiteral("Cannot create ") + staged)};
    }
    const UniqueFd hold = UpdateLeftovers::holdFolder(staged);
    const Failure copied =
        runProcess(kCopyTool, {QStringLiteral("-a"), QStringLiteral("-T"), QStringLiteral("--"), app, staged}, input.stop.get());
    detachDMG(input.mountPoint);
    if (auto s = stopped(staged)) return *s;
    if (copied) {
        removeTree(staged); // a half-written copy helps nobody
        return *copied;
    }
    removeTree(input.workFolder);
    return ReplaceInPlace{staged, input.runningApp};
}

void UpdateManager::installPlanned(const Release& release, const InstallPlan& plan) {
    installStop_.reset(); // nothing runs any more that a quit could stop
    // The folder is the user's now (a manual install) or gone (the worker removed it before the swap);
    // a manual install's folder stays held while the application runs.
    workFolder_.clear();
    if (const auto* manual = std::get_if<ManualMount>(&plan)) {
        const bool shown = options_.openFolder ? options_.openFolder(manual->mountPoint)
                                               : DesktopOpener::system().open(QUrl::fromLocalFile(manual->mountPoint));
        setState(ManualInstallOpened{release, shown ? std::nullopt : std::optional<QString>(manual->mountPoint)});
        return;
    }
    const auto& swap = std::get<ReplaceInPlace>(plan);
    workFolderHold_.reset();
    setState(Installing{release});
    if (auto failure = launchSwapAndRelaunch(swap.stagedApp, swap.targetApp, options_.pid.value_or(qint64(::getpid())), release.version)) {
        removeTree(swap.stagedApp); // nothing will move it into place now
        failInstall(release, {}, *failure);
        return;
    }
    if (options_.quit) options_.quit();
    else QCoreApplication::quit();
}

void UpdateManager::failInstall(const Release& release, const QString& workFolder, const UpdateFailure& failure) {
    removeTree(workFolder);
    if (workFolder == workFolder_) {
        workFolder_.clear();
        workFolderHold_.reset();
        installStop_.reset();
    }
    if (std::holds_alternative<CancellationError>(failure)) {
        // cancelDownload has offered the release again already; only a download ended otherwise is.
        if (std::holds_alternative<Downloading>(state_)) setState(Available{release});
    } else if (const auto* own = std::get_if<UpdateError>(&failure)) {
        setState(Error{own->errorDescription()});
    } else {
        setState(Error{kInstallFailedText});
    }
}

QString UpdateManager::swapScript() {
    // $5 and $6, when given, replace the two limits (in tenths of a second): how long the old process
    // may take to quit, and how long the new application has to show that it runs. wait_while runs its
    // test every tenth of a second until the limit, which a sleep of its own counts: the kernel counts
    // a sleep on the monotonic clock, which stands still while the machine is suspended, so a suspend
    // during a wait does not use the limit up; the sleep's pipe reaches its end when the limit has.
    // The old process is known by its pid and its start time, so that a pid used again by another
    // process ends the wait. An application put back is told which version ($4) could not start.
    static const QString script = QStringLiteral(R"SCRIPT(PID="$1"
STAGED="$2"
TARGET="$3"
VERSION="$4"
QUIT_WAIT="${5:-600}"
START_WAIT="${6:-300}"
BACKUP="${TARGET}.update-backup.$$"
MARK="${TARGET}.update-started.$$"

started_at() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -r -a fields <<<"${stat##*) }"
  [ "${fields[0]}" != Z ] || return 1
  printf '%s\n' "${fields[19]}"
}
wait_while() {
  local fd timer
  exec {fd}< <(exec sleep "$(( $1 / 10 )).$(( $1 % 10 ))")
  timer=$!
  shift
  while "$@"; do
    if read -r -t 0 -u "$fd"; then
      exec {fd}<&-
      return 1
    fi
    sleep 0.1
  done
  read -r -t 0 -u "$fd" || kill "$timer" 2>/dev/null
  exec {fd}<&-
}
remove_tree() {
  find "$1" -type d ! -perm -u=rwx -exec chmod u+rwx -- {} \; 2>/dev/null
  rm -rf -- "$1"
}
old_runs() { [ -n "$OLD_START" ] && [ "$(started_at "$PID")" = "$OLD_START" ]; }
new_starting() { [ ! -e "$MARK" ] && kill -0 "$NEW" 2>/dev/null; }
new_runs() { kill -0 "$NEW" 2>/dev/null; }

OLD_START=$(started_at "$PID") || OLD_START=""
wait_while "$QUIT_WAIT" old_runs

if [ -e "$TARGET" ]; then
  mv -T -- "$TARGET" "$BACKUP" || exit 1
fi
if mv -T -- "$STAGED" "$TARGET"; then
  rm -f -- "$MARK"
  KV_UPDATE_STARTED_MARK="$MARK" "$TARGET/kestravine" </dev/null >/dev/null 2>&1 &
  NEW="$!"
  wait_while "$START_WAIT" new_starting
  if [ -e "$MARK" ]; then
    rm -f -- "$MARK"
    remove_tree "$BACKUP"
    exit 0
  fi
  kill "$NEW" 2>/dev/null
  wait_while 50 new_runs
  kill -KILL "$NEW" 2>/dev/null
  wait "$NEW" 2>/dev/null
  rm -f -- "$MARK"
  if [ -e "$BACKUP" ]; then
    remove_tree "$TARGET"
    mv -T -- "$BACKUP" "$TARGET"
    KV_UPDATE_ROLLED_BACK="$VERSION" "$TARGET/kestravine" </dev/null >/dev/null 2>&1 &
  fi
  exit 1
else
  if [ -e "$BACKUP" ] && [ ! -e "$TARGET" ]; then
    mv -T -- "$BACKUP" "$TARGET"
  fi
  remove_tree "$STAGED"
  exit 1
fi)SCRIPT");
    return script;
}

UpdateManager::Failure UpdateManager::launchSwapAndRelaunch(const QString& stagedApp, const QString& targetApp, qint64 pid,
                                                            const QString& version) {
    QProcess process;
    process.setProgram(QStringLiteral("/bin/bash"));
    // Every value is a positional argument: nothing of a path ever becomes script text.
    process.setArguments({QStringLiteral("-c"), swapScript(), QStringLiteral("kestravine-updater"), QString::number(pid),
                          stagedApp, targetApp, version});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setWorkingDirectory(QStringLiteral("/"));
    qint64 started = 0;
    if (!process.startDetached(&started)) return LaunchError{process.errorString()};
    return std::nullopt;
}

} // namespace kv

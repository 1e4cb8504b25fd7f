#pragma once
// The application's updater: its published state, the release manifest and version rules, the daily
// automatic check schedule, the check itself, the download of the release archive, and the install
// and cancel entry points the panels use.
#include "platform/Clock.h"
#include "platform/DefaultsStore.h"
#include "platform/Scheduler.h"
#include "platform/UniqueFd.h"
#include "updater/InstallStop.h"
#include "updater/UpdateError.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkRequest;

namespace kv {

class DownloadFile;
class HttpTransfer;

// Where the updater looks and what it trusts; the defaults are the built-in ones.
struct UpdateOptions {
    // The release archive's address; the manifest and checksum list sit beside it. Empty: the built-in one.
    QUrl downloadURL;
    // The application folder whose Info.json gives the installed version. Empty: the running executable's.
    QString appFolder;
    // Certificate authorities that replace the system's list (tests give their own).
    std::optional<QList<QSslCertificate>> caCertificates;
    // A release archive announced or received longer than this is refused.
    qint64 maxDownloadBytes = KV_UPDATE_MAX_BYTES;
    // The raw 32-byte Ed25519 key the checksum list must be signed with. Nothing: the built-in one.
    std::optional<QByteArray> publicKey;
    // Whether the running application may be swapped in the folder holding it. Empty: the folder must
    // be the user's own, writable by the user and by nobody else.
    std::function<bool(const QString& folder)> canReplaceIn;
    // Shows a folder to the user (the unpacked release for a manual install) and answers whether it
    // could. Empty: the desktop's opener.
    std::function<bool(const QString& folder)> openFolder;
    // Ends the application once the swap has been started. Empty: QCoreApplication::quit().
    std::function<void()> quit;
    // The process the swap waits for. Nothing: this process.
    std::optional<qint64> pid;
};

class UpdateManager : public QObject {
    Q_OBJECT
public:
    using Options = UpdateOptions;
    using UpdateError = kv::UpdateError;

    // The release a manifest offers.
    struct Release {
        QString version;
        qint64 bytes = 0;
        bool operator==(const Release&) const = default;
    };

    // The cases of the updater's state, each with its payload.
    struct Idle { bool operator==(const Idle&) const = default; };
    struct Checking { bool operator==(const Checking&) const = default; };
    struct UpToDate { Date date; bool operator==(const UpToDate&) const = default; };
    struct Available { Release release; bool operator==(const Available&) const = default; };
    struct Downloading { Release release; double progress = 0; bool operator==(const Downloading&) const = default; };
    struct Verifying { Release release; bool operator==(const Verifying&) const = default; };
    struct Installing { Release release; bool operator==(const Installing&) const = default; };
    struct ManualInstallOpened {
        Release release;
        // Where the unpacked release lies, when nothing on this desktop could show that folder.
        std::optional<QString> unshownFolder = std::nullopt;
        bool operator==(const ManualInstallOpened&) const = default;
    };
    struct Error { QString message; bool operator==(const Error&) const = default; };
    using State = std::variant<Idle, Checking, UpToDate, Available, Downloading, Verifying, Installing,
                               ManualInstallOpened, Error>;

    // A version text split into its numbers and the text after the first "-", if there was one.
    struct VersionParts {
        QList<qint64> numbers;
        std::optional<QString> prerelease;
        bool operator==(const VersionParts&) const = default;
    };

    using FetchResult = std::variant<QByteArray, UpdateFailure>;
    using DownloadResult = std::variant<QString, UpdateFailure>;
    // Nothing when the step succeeded.
    using Failure = std::optional<UpdateFailure>;

    // What the install-plan worker settles on: swap a verified copy staged beside the running
    // application, or leave the unpacked release for the user to install by hand.
    struct ReplaceInPlace {
        QString stagedApp;
        QString targetApp;
        bool operator==(const ReplaceInPlace&) const = default;
    };
    struct ManualMount {
        QString mountPoint;
        bool operator==(const ManualMount&) const = default;
    };
    using InstallPlan = std::variant<ReplaceInPlace, ManualMount>;
    // What the install-plan worker is given, in the order it uses it.
    struct PlanInput {
        QString archive;
        QString mountPoint;
        QString expectedIdentifier;
        QString currentVersion;
        QString releaseVersion;
        QString runningApp;
        bool runningIsApp = false;
        QString workFolder;
        std::function<bool(const QString&)> canReplaceIn;
        // Set at quit: the worker stops, removing what it unpacked or copied and the work folder.
        std::shared_ptr<InstallStop> stop = std::make_shared<InstallStop>();
    };

    // The release a state carries, if any.
    static std::optional<Release> releaseOf(const State& s);
    // Checking, downloading, verifying or installing.
    static bool isBusy(const State& s);

    static inline const QString kLastCheckKey = QStringLiteral("lastUpdateCheck");
    // The version whose update was rolled back, kept until the user dismisses it or a newer one is found.
    static inline const QString kRolledBackKey = QStringLiteral("rolledBackUpdate");
    static inline const QString kCheckFailedText = QStringLiteral("Couldn’t check for updates. Try again later.");
    static inline const QString kArchiveName = QStringLiteral("Kestravine.tar.xz");
    static inline const QString kAppName = QStringLiteral("Kestravine.app");
    static inline const QString kInstallFailedText = QStringLiteral("Couldn’t install the update. Try again later.");
    static inline const QString kIdentifierMismatchText = QStringLiteral("The downloaded release is not Kestravine.");
    static inline const QString kIncompleteText = QStringLiteral("The downloaded release is incomplete.");
    static inline const QString kVersionChangedText = QStringLiteral("The available update changed. Check for updates again.");
    static inline const QString kCopyTool = QStringLiteral("/usr/bin/cp");
    static constexpr qsizetype kHashBlockBytes = 262144;
    static constexpr qsizetype kSignatureBytes = 64;
    static constexpr Micros kFirstCheckDelay = std::chrono::seconds(15);
    static constexpr Micros kCheckInterval = std::chrono::seconds(86400);
    static constexpr Micros kCheckTolerance = std::chrono::seconds(3600);
    static constexpr Micros kFetchIdleLimit = std::chrono::seconds(15);
    static constexpr Micros kFetchTotalLimit = std::chrono::seconds(60);
    static constexpr qint64 kFetchMaxBytes = 64 * 1024;
    static constexpr Micros kDownloadIdleLimit = std::chrono::seconds(30);
    static constexpr Micros kDownloadTotalLimit = std::chrono::seconds(300);

    // The update host's addresses, all in its "/download/" folder over https.
    static QUrl downloadURL();
    static QUrl manifestURL();
    static QUrl checksumURL();
    static QUrl signatureURL();
    // `name` in the folder of `download`.
    static QUrl besideDownload(const QUrl& download, const QString& name);

    // The manifest's release when the bytes are a JSON object with a string "version" of dot-separated
    // decimal runs (each within 64 bits) and an integer "bytes" above 0; nothing otherwise.
    static std::optional<Release> parseRelease(const QByteArray& bytes);
    // Runs of ASCII digits joined by single dots, each within 64 bits: the version a release may carry.
    static bool isReleaseVersion(const QString& text);
    // Trimmed of white space, then one leading "v" or "V" dropped.
    static QString normalizeVersion(const QString& text);
    static VersionParts parseVersionParts(const QString& text);
    // Whether `candidate` is a newer version than `than`: numbers first (missing ones count as 0), then a
    // release beats a prerelease of the same numbers.
    static bool isNewer(const QString& candidate, const QString& than);
    // "CFBundleShortVersionString" of the running application's Info.json, read afresh each time; "1"
    // when it is missing or not a string.
    static QString installedVersion();
    static QString installedVersion(const QString& appFolder);

    // `defaults` holds "lastUpdateCheck". Nothing is scheduled until configureAutomaticChecks.
    explicit UpdateManager(DefaultsStore& defaults, Clock& clock = Clock::system(),
                           Scheduler& scheduler = Scheduler::main(), Options options = {},
                           QObject* parent = nullptr);
    // Running transfers are disconnected, then aborted; no completion is called after this.
    ~UpdateManager() override;

    const State& state() const { return state_; }
    void setState(State state);
    std::optional<QString> dismissedVersion() const { return dismissedVersion_; }
    void setDismissedVersion(std::optional<QString> version);

    // An offered release whose version the user has not dismissed, and that is not the one that was
    // rolled back (the settings strip still offers that one).
    bool shouldShowBanner() const;

    // The version an update installed that could not start, so that the swap put the installed version
    // back (told by the swap to the application it started again). Stored, and forgotten when the user
    // dismisses it or a check finds a newer release; a version not newer than the installed one is
    // never kept.
    const std::optional<QString>& rolledBackVersion() const { return rolledBackVersion_; }
    void noteRolledBack(const QString& version);
    // The user has read the notice: it goes, and the banner keeps quiet about that version for this run.
    void dismissRolledBack();
    // The rolled-back version while the state leaves room to tell it: nothing under way, no error, and
    // no newer release offered.
    std::optional<QString> rollbackNotice() const;

    // This manager's addresses (the options' or the built-in ones) and installed version.
    QUrl releaseDownloadURL() const;
    QUrl releaseManifestURL() const { return besideDownload(releaseDownloadURL(), QStringLiteral("release.json")); }
    QUrl releaseChecksumURL() const { return besideDownload(releaseDownloadURL(), QStringLiteral("SHA256SUMS.txt")); }
    QUrl releaseSignatureURL() const { return besideDownload(releaseDownloadURL(), QStringLiteral("SHA256SUMS.txt.sig")); }
    QString currentVersion() const { return installedVersion(options_.appFolder); }

    // Replaces the automatic schedule: off, or a daily check plus a first one 15 s from now when the
    // last check is a day old or unknown.
    void configureAutomaticChecks(bool enabled);
    // Ends the automatic schedule and any download; a running check finishes. A running installation
    // stops at once: its unpack and copy end and its work folder goes.
    void stop();

    // One check for a newer release; dropped while the updater is busy. The outcome is the new state.
    void checkForUpdates(bool manual);
    // Starts installing the release the state carries, unless the updater is busy.
    void installAvailableUpdate();
    // Stops a running download: its caller gets a CancellationError and its file is removed. While
    // downloading, the state returns to offering the release being installed; that release is forgotten.
    void cancelDownload();

    // The body at `url` (at most 64 KiB), UpdateError::unavailable for an answer that is not a 200 from
    // that very https URL, or the network's error (a time-out after 15 s without data or 60 s in all). `done` runs once on the main thread, unless the
    // manager is destroyed first.
    void fetchUpdateData(const QUrl& url, std::function<void(FetchResult)> done);
    // Downloads `url` into a new file "Kestravine-DL-<UUID>.tar.xz" in `folder`, which must be the
    // current user's and closed to others. Publishes progress while `activeRelease` is set. `done` runs
    // exactly once with the file's path or the failure (at once when the file cannot be created); the
    // file then belongs to the caller. A download still running is cancelled first.
    void downloadFile(const QUrl& url, const QString& folder, std::function<void(DownloadResult)> done);

    // The expected hash for `filename` in a SHA256SUMS.txt list (first matching line; a line holding
    // only a hash matches any name), letter case as written; nothing when no line matches.
    static std::optional<QString> parseChecksum(const QByteArray& list, const QString& filename);
    // The SHA-256 of the file as 64 lowercase hex digits, read in blocks; the file error otherwise.
    static std::variant<QString, UpdateFailure> sha256Hex(const QString& path);
    // Runs `tool` with `arguments` (no shell, output to the null device) and waits for it. LaunchError
    // when it cannot start; processFailed "<name> exited with code N." unless it exits with 0. The tool
    // runs in a process group of its own, which `stop` kills, and is killed when its starter goes.
    static Failure runProcess(const QString& tool, const QStringList& arguments, InstallStop* stop = nullptr);
    // Unpacks the release archive into the existing folder `mountPoint`, every entry checked first
    // (see ReleaseArchive); processFailed on a refusal, damaged data, or a stop.
    static Failure attachDMG(const QString& archive, const QString& mountPoint, const InstallStop* stop = nullptr);
    // Removes the unpacked tree; errors are ignored.
    static void detachDMG(const QString& mountPoint);
    // The application folder's Info.json must name `expectedIdentifier` and a version newer than
    // `currentVersion` equal to `expectedVersion` as text (invalidBundle with its text otherwise), and the
    // folder must carry every program of BundleInfo::kPrograms (invalidBundle with kIncompleteText otherwise).
    static Failure verifyAppBundle(const QString& app, const QString& expectedIdentifier,
                                   const QString& currentVersion, const QString& expectedVersion);
    // Whether `signature` is a valid Ed25519 signature of `message` by the raw 32-byte `publicKey`.
    static bool verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
    // The built-in key (KV_UPDATE_PUBLIC_KEY), raw; empty when none was set.
    static QByteArray builtInPublicKey();
    // The worker's half of the installation: unpack, check, and stage a copy or leave it for the user.
    static std::variant<InstallPlan, UpdateFailure> makeInstallPlan(const PlanInput& input);
    // The folder holding the running application may be used for the swap: a folder (not a link) of the
    // effective user, writable by it and by nobody else.
    static bool isPrivateWritableFolder(const QString& folder);
    // The swap script, run by /bin/bash with the pid, the staged copy, the target and the version being
    // installed as $1, $2, $3, $4.
    static QString swapScript();
    // Starts the swap script detached, its output on the null device; LaunchError when bash cannot start.
    static Failure launchSwapAndRelaunch(const QString& stagedApp, const QString& targetApp, qint64 pid,
                                         const QString& version);

    // The release being installed; set by the installation, cleared only by cancelDownload.
    const std::optional<Release>& activeRelease() const { return activeRelease_; }
    void setActiveRelease(std::optional<Release> release) { activeRelease_ = std::move(release); }

signals:
    void stateChanged(const kv::UpdateManager::State& state);
    void dismissedVersionChanged(std::optional<QString> version);
    void rolledBackVersionChanged(std::optional<QString> version);

private:
    void cancelSchedule();
    void setRolledBackVersion(std::optional<QString> version);
    void finishCheck(bool manual, const State& previous, const FetchResult& result);
    QNetworkRequest request(const QUrl& url) const;
    QNetworkAccessManager& fetchAccess();
    void onDownloadProgress(HttpTransfer* transfer, qint64 written, qint64 expected);
    // Stops the running download (removing its file) and hands back its caller's completion.
    std::function<void(DownloadResult)> dropDownload();
    void endDownload(DownloadResult result);
    // The installation's steps after the download, each continuing the one before.
    void installDownloaded(const Release& release, const QString& workFolder, const QString& downloaded);
    void installChecksums(const Release& release, const QString& workFolder, const QByteArray& list);
    void installVerified(const Release& release, const QString& workFolder);
    void installPlanned(const Release& release, const InstallPlan& plan);
    // Ends the installation after a failure: the work folder goes, the state tells the outcome.
    void failInstall(const Release& release, const QString& workFolder, const UpdateFailure& failure);
    QString runningApp() const;

    DefaultsStore& defaults_;
    Clock& clock_;
    Scheduler& scheduler_;
    Options options_;
    State state_ = Idle{};
    std::optional<QString> dismissedVersion_;
    std::optional<QString> rolledBackVersion_;
    ScopedTimer initialCheckWork_;
    ScopedTimer periodicTimer_;
    QNetworkAccessManager* fetchAccess_ = nullptr;
    QPointer<HttpTransfer> downloadTransfer_;
    std::unique_ptr<DownloadFile> downloadFile_;
    std::function<void(DownloadResult)> downloadContinuation_;
    std::optional<Release> activeRelease_;
    // The running installation's work folder, held so that no start-up sweep takes it for stale (also
    // while a manual install leaves it for the user), and its stop.
    QString workFolder_;
    UniqueFd workFolderHold_;
    std::shared_ptr<InstallStop> installStop_;
    bool planRunning_ = false;
};

} // namespace kv

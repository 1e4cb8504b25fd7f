/*
 * Plays a theme sound by launching an external player without waiting for it. The first play()
 * resolves the file and command into command_, and later calls reuse that result. playing_ becomes
 * null by itself when the process object is deleted, so it doubles as the busy flag: a request
 * that comes during playback is dropped, not queued. The destructor hands a process it still holds
 * to ProcessReaper.
 */
#include "platform/linux/ThemeSoundPlayer.h"

#include "platform/ProcessReaper.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

const QStringList kSoundExtensions = {QStringLiteral("oga"), QStringLiteral("ogg"), QStringLiteral("wav")};

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::screenshot() {
    return std::make_unique<ThemeSoundPlayer>(QStringLiteral("screen-capture"), 0.22);
}

ThemeSoundPlayer::ThemeSoundPlayer(QString name, double volume, QStringList folders, std::vector<Player> players)
    : name_(std::move(name)), volume_(std::clamp(volume, 0.0, 1.0)), folders_(std::move(folders)),
      players_(std::move(players)) {
    if (players_.empty())
        players_ = {{QStringLiteral("paplay"), VolumeOption::pulse}, {QStringLiteral("pw-play"), VolumeOption::pipewire}};
}

ThemeSoundPlayer::~ThemeSoundPlayer() {
    if (!playing_) return;
    QProcess* p = playing_.data();
    // This cuts the deleteLater connections too, so the object no longer deletes itself after the
    // handover.
    QObject::disconnect(p, nullptr, nullptr, nullptr);
    ProcessReaper::release(p);
}

std::optional<QString> ThemeSoundPlayer::findSound(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QDir stereo(folder + QStringLiteral("/sounds/freedesktop/stereo"));
        const QFileInfoList entries = stereo.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        // Within a folder the extension decides before the listing order, and an earlier folder
        // beats both: a wav in the first folder wins over an oga in the second.
        for (const QString& ext : kSoundExtensions) {
            for (const QFileInfo& entry : entries) {
                if (entry.fileName() != name + u'.' + ext) continue;
                if (entry.isFile() && entry.isReadable()) return entry.absoluteFilePath();
            }
        }
    }
    return std::nullopt;
}

std::optional<ThemeSoundPlayer::Resolved> ThemeSoundPlayer::resolve() const {
    const auto file = findSound(name_, folders_.isEmpty() ? dataFolders() : folders_);
    if (!file) return std::nullopt;
    for (const Player& player : players_) {
        const QString program = QDir::isAbsolutePath(player.program)
                                    ? (QFileInfo(player.program).isExecutable() ? player.program : QString())
                                    : QStandardPaths::findExecutable(player.program);
        if (program.isEmpty()) continue;
        QStringList args;
        // For a volume of 0.22 the pulse form passes lround(14417.92) = 14418, and the other form
        // passes the text 0.22.
        if (player.volume == VolumeOption::pulse)
            args << QStringLiteral("--volume=%1").arg(std::lround(volume_ * 65536.0));
        else
            args << QStringLiteral("--volume") << QString::number(volume_, 'g', 3);
        // The file after "--", so that no name can read as an option.
        args << QStringLiteral("--") << *file;
        return Resolved{program, args};
    }
    return std::nullopt;
}

void ThemeSoundPlayer::play() {
    if (!looked_) {
        looked_ = true;
        command_ = resolve();
    }
    if (!command_ || playing_) return;
    auto* p = new QProcess;
    // With null devices the player's output does not pile up in QProcess buffers that nothing
    // reads.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    // A process that failed to start emits no finished signal, so it is deleted here. A crash
    // emits both signals, and finished takes care of that one.
    QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) p->deleteLater();
    });
    playing_ = p;
    p->start(command_->program, command_->arguments);
}

} // namespace kv

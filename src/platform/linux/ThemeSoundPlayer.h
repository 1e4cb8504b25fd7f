#pragma once
// Plays one sound of the freedesktop sound theme through a command-line player (paplay or pw-play),
// started with an argument list. The sound file and the player are looked up on the first play and
// kept, also when none was found.
#include "platform/SoundPlayer.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QProcess;

namespace kv {

class ThemeSoundPlayer final : public SoundPlayer {
public:
    // How a player takes its volume.
    enum class VolumeOption {
        pulse,    // "--volume=N", N out of 65536 (paplay)
        pipewire, // "--volume" "F", F a factor (pw-play)
    };
    struct Player {
        QString program; // a name looked up on PATH, or an absolute path
        VolumeOption volume;
    };

    // `name` is the sound's name in the theme ("screen-capture"); `volume` lies in 0...1. `folders`
    // are the data folders holding "sounds/freedesktop/stereo" (the XDG data folders when empty);
    // `players` are tried in order (paplay, then pw-play when empty).
    ThemeSoundPlayer(QString name, double volume, QStringList folders = {}, std::vector<Player> players = {});
    ~ThemeSoundPlayer() override;

    void play() override;

    // The sound file: the first folder's "sounds/freedesktop/stereo" entry whose name is `name` with
    // a sound extension, found by listing the folder. Nothing when no folder has one.
    static std::optional<QString> findSound(const QString& name, const QStringList& folders);

private:
    struct Resolved {
        QString program;
        QStringList arguments;
    };
    std::optional<Resolved> resolve() const;

    QString name_;
    double volume_;
    QStringList folders_;
    std::vector<Player> players_;
    bool looked_ = false;
    std::optional<Resolved> command_;
    QPointer<QProcess> playing_;
};

} // namespace kv

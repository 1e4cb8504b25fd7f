// The theme sound player over real folders and a real child process standing in for paplay.
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "platform/linux/ThemeSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

const QString kPlayer = QStringLiteral(KV_BUILD_DIR "/helpers/fake_player");

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

struct ThemeSoundPlayerTest : ::testing::Test {
    TempDir tmp;
    QString user = tmp.path() + "/user";
    QString system = tmp.path() + "/system";
    QString logPath = tmp.file("player.log");
    ScopedEnv logEnv{"KV_FAKE_PLAYER_LOG", QFile::encodeName(logPath)};

    QString stereo(const QString& folder) const { return folder + "/sounds/freedesktop/stereo/"; }
    QStringList runs() const {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(ThemeSoundPlayerTest, FindsTheSoundByNameInTheFirstFolderThatHasIt) {
    touch(stereo(system) + "screen-capture.oga");
    touch(stereo(user) + "screen-capture.wav");
    touch(stereo(user) + "screen-capture-other.oga");
    EXPECT_EQ(ThemeSoundPlayer::findSound("screen-capture", {user, system}), stereo(user) + "screen-capture.wav");
    // Within one folder the theme's own format comes first.
    touch(stereo(user) + "screen-capture.oga");
    EXPECT_EQ(ThemeSoundPlayer::findSound("screen-capture", {user, system}), stereo(user) + "screen-capture.oga");
    // A folder of that name is no sound; a name that no folder lists finds nothing.
    QDir().mkpath(stereo(tmp.path() + "/odd") + "screen-capture.ogg");
    EXPECT_EQ(ThemeSoundPlayer::findSound("screen-capture", {tmp.path() + "/odd"}), std::nullopt);
    EXPECT_EQ(ThemeSoundPlayer::findSound("../../screen-capture", {user}), std::nullopt);
    EXPECT_EQ(ThemeSoundPlayer::findSound("bell", {user, system}), std::nullopt);
}

TEST_F(ThemeSoundPlayerTest, PlaysThroughTheFirstPlayerFoundWithItsVolumeOption) {
    touch(stereo(system) + "screen-capture.oga");
    const QString hold = tmp.file("hold");
    touch(hold);
    ScopedEnv holdEnv{"KV_FAKE_PLAYER_HOLD", QFile::encodeName(hold)};
    ThemeSoundPlayer player("screen-capture", 0.22, {user, system},
                            {{tmp.file("no-such-player"), ThemeSoundPlayer::VolumeOption::pipewire},
                             {kPlayer, ThemeSoundPlayer::VolumeOption::pulse}});
    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs().size() == 1; }, 10'000));
    EXPECT_EQ(runs()[0], "--volume=14418\t--\t" + stereo(system) + "screen-capture.oga");
    // While it plays, another request does not start a second player.
    player.play();
    QFile::remove(hold);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            player.play();
            return runs().size() == 2;
        },
        10'000));
}

TEST_F(ThemeSoundPlayerTest, PipeWireTakesTheVolumeAsAFactor) {
    touch(stereo(user) + "screen-capture.ogg");
    ThemeSoundPlayer player("screen-capture", 0.22, {user}, {{kPlayer, ThemeSoundPlayer::VolumeOption::pipewire}});
    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs().size() == 1; }, 10'000));
    EXPECT_EQ(runs()[0], "--volume\t0.22\t--\t" + stereo(user) + "screen-capture.ogg");
}

TEST_F(ThemeSoundPlayerTest, AMissingSoundOrPlayerStaysSilentAndIsNotLookedUpAgain) {
    ThemeSoundPlayer noSound("screen-capture", 0.5, {user}, {{kPlayer, ThemeSoundPlayer::VolumeOption::pulse}});
    noSound.play();
    // The sound appearing later does not matter: the lookup of the first play is kept.
    touch(stereo(user) + "screen-capture.oga");
    noSound.play();
    ThemeSoundPlayer noPlayer("screen-capture", 0.5, {user},
                              {{tmp.file("missing"), ThemeSoundPlayer::VolumeOption::pulse}});
    noPlayer.play();
    // A player that works, started after them: its run is the only one.
    ThemeSoundPlayer control("screen-capture", 1.0, {user}, {{kPlayer, ThemeSoundPlayer::VolumeOption::pulse}});
    control.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runs().isEmpty(); }, 10'000));
    EXPECT_EQ(runs(), QStringList{"--volume=65536\t--\t" + stereo(user) + "screen-capture.oga"});
}

#include "platform/linux/dbus/mpris_music_player.h"
#include "platform/linux/system/open_file_limit.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

constexpr rlim_t kInfinite = RLIM_INFINITY;

// The soft limit is raised toward what is wanted as far as the hard limit allows, and
// never lowered.
TEST(OpenFileLimitTest, RaisedTowardWhatIsWantedWithinTheHardLimitNeverLowered)
{
    struct Case {
        const char* name;
        rlim_t soft;
        rlim_t hard;
        std::size_t wanted;
        std::optional<rlim_t> set;
    };
    const Case cases[] = {
        {"the usual limits: raised to what is wanted", 1024, 524288, 5120, 5120},
        {"a hard limit below it: up to the hard limit", 1024, 2048, 5120, 2048},
        {"a hard limit at the soft one: left", 1024, 1024, 5120, std::nullopt},
        {"a low hard limit: up to it", 64, 96, 5120, 96},
        {"an infinite hard limit: raised to what is wanted", 1024, kInfinite, 5120, 5120},
        {"a soft limit above what is wanted: never lowered", 8192, 524288, 5120, std::nullopt},
        {"a soft limit at what is wanted: left", 5120, 524288, 5120, std::nullopt},
        {"an infinite soft limit: left", kInfinite, kInfinite, 5120, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raisedOpenFileLimit(rlimit {c.soft, c.hard}, c.wanted), c.set) << c.name;
}

// A program started once the limit is raised gets the soft limit the program started
// with, whichever way it is started, the music player too.
TEST(OpenFileLimitTest, ProgramsStartedGetTheStartingSoftLimit)
{
    rlimit starting {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &starting), 0);
    if (starting.rlim_max != RLIM_INFINITY && starting.rlim_max < 1024 + 100)
        GTEST_SKIP() << "the hard open-file limit " << starting.rlim_max << " leaves no room to raise";
    // As a user's session starts it, 1,024, with room to raise it.
    rlimit usual = starting;
    usual.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
    rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    const std::size_t raised = raiseOpenFileLimit(std::size_t(before.rlim_cur) + 100);
    ASSERT_EQ(raised, std::size_t(before.rlim_cur) + 100);

    test::TempDir dir;
    const QString script = QStringLiteral("ulimit -Sn > \"$0\"");
    {
        QProcess attached;
        startWithStartingOpenFileLimit(attached);
        attached.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, dir.file("attached")});
        ASSERT_TRUE(attached.waitForFinished(10'000));
    }
    ASSERT_TRUE(startDetachedWithStartingOpenFileLimit(QStringLiteral("sh"),
                                                       {QStringLiteral("-c"), script, dir.file("detached")}));
    EXPECT_FALSE(startDetachedWithStartingOpenFileLimit(dir.file("no-such-program"), {}));
    const auto limitWritten = [&dir](const char* name) {
        QFile file(dir.file(QString::fromLatin1(name)));
        for (int tries = 0; tries < 500 && (!file.exists() || file.size() == 0); ++tries)
            QThread::msleep(10);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toULongLong() : 0;
    };
    EXPECT_EQ(limitWritten("attached"), before.rlim_cur);
    EXPECT_EQ(limitWritten("detached"), before.rlim_cur);

    // The music player, started in the background from its desktop entry.
    QFile entry(dir.file("spotify.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nExec=/bin/sh -c \"ulimit -Sn > %1\" %U\n")
                    .arg(dir.file("player"))
                    .toUtf8());
    entry.close();
    MprisMusicPlayer player(QStringLiteral("/bin/false"), {}, {dir.path()});
    ASSERT_EQ(player.launchInBackground(), MusicPlayer::Launch::started);
    EXPECT_EQ(limitWritten("player"), before.rlim_cur);
    setrlimit(RLIMIT_NOFILE, &starting);
}

} // namespace
} // namespace plomvex

#include "music/spotify_playback.h"

#include "platform/music_player.h"
#include "platform/threads/owned_pool.h"

#include <QFutureWatcher>
#include <QThread>

namespace plomvex {
namespace {

// Player runs are background work: one pool thread at the lowest priority, so a slow
// player never competes with the program or with the screen checks' pool. Kept for the
// program's life; the quit stops it with every owned pool (made during the quit, it is
// made stopped).
OwnedPool& playerRunPool()
{
    static OwnedPool* pool = new OwnedPool(1, QThread::LowestPriority);
    return *pool;
}

} // namespace

SpotifyPlayback::SpotifyPlayback(MusicPlayer& player, QObject* parent)
    : QObject(parent)
    , player_(player)
{
}

void SpotifyPlayback::perform(const std::optional<SpotifyCommand>& command, bool interactive)
{
    if (busy_)
        return;
    setBusy(true);
    if (!player_.isRunning()) {
        const MusicPlayer::Launch launch =
            interactive ? player_.launchInBackground() : MusicPlayer::Launch::notInstalled;
        if (interactive)
            playerMissing_ = launch == MusicPlayer::Launch::notInstalled;
        if (launch == MusicPlayer::Launch::failed) {
            finish(SpotifyPlayerState::unavailable(), false);
            return;
        }
        if (launch == MusicPlayer::Launch::notInstalled) {
            finish(SpotifyPlayerState::closed(), false);
            return;
        }
    } else {
        playerMissing_ = false;
    }
    MusicPlayer* player = &player_;
    auto* watcher = new QFutureWatcher<SpotifyPlayerState>(this);
    connect(watcher, &QFutureWatcher<SpotifyPlayerState>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isCanceled()) { // the quit stopped the pool first
            setBusy(false);
            return;
        }
        finish(watcher->result(), true);
    });
    watcher->setFuture(playerRunPool().run(
        [player, command, interactive] { return runScript(*player, command, interactive); }));
}

SpotifyPlayerState SpotifyPlayback::runScript(
    MusicPlayer& player, const std::optional<SpotifyCommand>& command, bool interactive)
{
    if (const std::optional<SpotifyPlayerState> refused = stateForPermission(player.automationPermission(interactive)))
        return *refused;
    const std::optional<QString> script = spotifyScript(command);
    if (!script)
        return SpotifyPlayerState::unavailable();
    const MusicPlayer::ScriptRun run = player.runScript(*script);
    if (!run.started)
        return SpotifyPlayerState::unavailable();
    if (run.exitStatus == 0)
        return parseState(run.output);
    return stateForFailedRun(run.errorOutput);
}

void SpotifyPlayback::finish(const SpotifyPlayerState& state, bool onlyWhenChanged)
{
    if (!onlyWhenChanged || !(state == state_))
        assignState(state);
    setBusy(false);
    emit finished();
}

void SpotifyPlayback::assignState(const SpotifyPlayerState& state)
{
    state_ = state;
    emit stateChanged();
}

void SpotifyPlayback::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

} // namespace plomvex

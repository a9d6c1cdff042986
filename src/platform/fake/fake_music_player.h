#pragma once

#include "platform/music_player.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace plomvex {

// A scripted player: the test sets what each call answers and reads what was asked.
class FakeMusicPlayer : public MusicPlayer {
public:
    bool running = false;
    Launch launch = Launch::notInstalled;
    std::atomic<int> permission = 0;
    // Called on the worker thread for each script; may block to hold a run.
    std::function<ScriptRun(const QString&)> answer = [](const QString&) { return ScriptRun {true, 0, {}, {}}; };

    int launches = 0;
    std::atomic<int> permissionChecks = 0;
    std::atomic<bool> lastMayAsk = false;

    QStringList scripts() const
    {
        std::lock_guard lock(mutex_);
        return scripts_;
    }

    bool isRunning() override { return running; }
    Launch launchInBackground() override
    {
        ++launches;
        return launch;
    }
    int automationPermission(bool mayAsk) override
    {
        ++permissionChecks;
        lastMayAsk = mayAsk;
        return permission;
    }
    ScriptRun runScript(const QString& script) override
    {
        {
            std::lock_guard lock(mutex_);
            scripts_.append(script);
        }
        return answer(script);
    }

private:
    mutable std::mutex mutex_;
    QStringList scripts_;
};

} // namespace plomvex

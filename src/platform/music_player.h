#pragma once

#include <QByteArray>
#include <QString>

namespace plomvex {

// The desktop music player the home page's music widget drives, and the runner that
// carries out the widget's player scripts.
class MusicPlayer {
public:
    enum class Launch { notInstalled, failed, started };

    struct ScriptRun {
        bool started = false;  // false: the runner could not be started
        int exitStatus = -1;   // non-zero also when the run was cut off at its time limit
        QByteArray output;
        QByteArray errorOutput;
    };

    virtual ~MusicPlayer() = default;

    // Main thread, quick: whether the player runs now.
    virtual bool isRunning() = 0;
    // Main thread: starts the player in the background, without waiting for it to be up.
    virtual Launch launchInBackground() = 0;

    // Worker thread, blocking. 0 when the player may be controlled; else the refusal's
    // code (consent needed -1744, refused -1743, no such process -600).
    virtual int automationPermission(bool mayAsk) = 0;
    // Worker thread, blocking and bounded: runs one script in the runner.
    virtual ScriptRun runScript(const QString& script) = 0;
};

} // namespace plomvex

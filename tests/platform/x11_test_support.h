#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <functional>

namespace plomvex::test {

// Long enough for a helper process and the X server to answer on a loaded machine.
inline constexpr int kSettleTimeoutMs = 20000;

// Runs the event loop until the condition holds or the time-out passes.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kSettleTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Runs xdotool with the arguments; true when it succeeded.
inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kSettleTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace plomvex::test

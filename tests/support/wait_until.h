#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace plomvex::test {

// Long enough for a helper process, the X server or a recognition to answer on a
// loaded machine.
inline constexpr int kSettleTimeoutMs = 20000;

// A wait of a minute or more for what the program does on its own clock looks this often:
// a condition that asks the X server or starts a process, asked every few milliseconds
// for that long, keeps a core of a small machine busy.
inline constexpr int kSlowPollMs = 250;

// Runs the event loop until the condition holds or the time-out passes; whether it holds.
// The condition is asked again after `pollMs` at the least.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kSettleTimeoutMs, int pollMs = 2)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QElapsedTimer pause;
        pause.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        } while (pause.elapsed() < pollMs && timer.elapsed() < timeoutMs);
    }
    return condition();
}

} // namespace plomvex::test

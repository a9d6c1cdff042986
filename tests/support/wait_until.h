#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace plomvex::test {

// Long enough for a helper process, the X server or a recognition to answer on a
// loaded machine.
inline constexpr int kSettleTimeoutMs = 20000;

// Runs the event loop until the condition holds or the time-out passes; whether it holds.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kSettleTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return condition();
}

} // namespace plomvex::test

#pragma once

#include "support/wait_until.h"

#include <QProcess>
#include <QStringList>

namespace plomvex::test {

// Runs xdotool with the arguments; true when it succeeded.
inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kSettleTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace plomvex::test

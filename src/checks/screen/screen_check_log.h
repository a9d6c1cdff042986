#pragma once

#include <QString>

namespace plomvex {

// The one log line written per classified foreground window.
inline QString screenCheckLogLine(qint64 recognizedLines)
{
    return QStringLiteral("Checked a foreground window. OCR lines: %1.").arg(recognizedLines);
}

} // namespace plomvex

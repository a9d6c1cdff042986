#pragma once

#include <QString>

namespace plomvex {

// What a stored check thumbnail shows; the raw value is the file-name prefix.
enum class CaptureKind { screen, camera };
// What a screen thumbnail shows: a read work window or a whole display.
enum class ScreenFrameRole { checked, snapshot };

inline QString fileNamePrefix(CaptureKind kind)
{
    return kind == CaptureKind::screen ? QStringLiteral("Screen") : QStringLiteral("Camera");
}

inline QString fileNameSuffix(ScreenFrameRole role)
{
    return role == ScreenFrameRole::checked ? QStringLiteral("_window") : QStringLiteral("_display");
}

} // namespace plomvex

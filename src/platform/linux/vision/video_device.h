#pragma once

#include "platform/camera.h"

#include <QString>

namespace plomvex {

// The first /dev/videoN in number order, empty when there is none.
QString firstVideoDevice();

// Whether the camera may be used: the first video device opens for reading and writing
// (access is the user's group membership). No device, or pictures read instead of the
// device (`imageSequence` set), count as authorized: a check then fails on opening.
Camera::Authorization videoDeviceAuthorization(const QString& imageSequence);

// Whether there is a camera: a video device, or pictures read instead of one.
bool videoDevicePresent(const QString& imageSequence);

} // namespace plomvex

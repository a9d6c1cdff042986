#pragma once

#include "model/outcome.h"

#include <QFile>
#include <QString>

#include <memory>

namespace plomvex {

// The reason given for a path that names a FIFO, a device, a socket or a folder.
inline constexpr const char* kNotARegularFile = "The file couldn’t be opened because it isn’t a regular file.";

// Opens a file the user picked for reading without ever waiting: the open does not block
// (a FIFO would wait for a writer that may never come) and anything but a regular file is
// refused with kNotARegularFile. Other failures read "The file couldn’t be opened. " and
// the system's reason. The QFile keeps the path as its name and closes the file with it.
Outcome<std::unique_ptr<QFile>> openRegularFile(const QString& path);

} // namespace plomvex

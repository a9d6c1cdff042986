#pragma once

#include <QStringList>

#include <sys/resource.h>

#include <cstddef>
#include <optional>

class QProcess;

namespace plomvex {

// The soft limit of open files to set so that `wanted` descriptors fit: raised toward
// `wanted`, never past the hard limit, never lowered (an infinite soft limit already
// holds everything); nullopt when the soft limit stays as it is.
std::optional<rlim_t> raisedOpenFileLimit(rlimit now, std::size_t wanted);

// Raises this process's soft limit of open files so (once the link listens: the user's
// own limit holds until then); the soft limit afterwards, `wanted` when it is infinite.
// The limit the program started with is kept for the programs it starts.
std::size_t raiseOpenFileLimit(std::size_t wanted);

// Sets the soft limit back to the one the program started with, when it was raised: for
// a program about to be started, between fork and exec, where a library using select()
// would overflow its descriptor set with the link's limit. Only system calls, so safe
// there.
void restoreStartingOpenFileLimit() noexcept;

// The same for every program `process` starts (Qt runs it for QProcess::start, not for
// a detached start).
void startWithStartingOpenFileLimit(QProcess& process);

// Starts `program` (found on the PATH when it names no folder) with `arguments`, detached
// as QProcess::startDetached starts it: in a session of its own, no child of this
// process, its signals as a fresh program has them; with the starting soft limit. Whether
// it started.
bool startDetachedWithStartingOpenFileLimit(const QString& program, const QStringList& arguments);

} // namespace plomvex

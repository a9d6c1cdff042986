#pragma once

#include <QString>

namespace plomvex::image_reader {

// The address space the reader may map: a 50-megapixel picture decoded whole, the
// decoder's store beside it, and the toolkit's own mappings.
inline constexpr long long kAddressSpaceBytes = 1024LL * 1024 * 1024;
// The processor time one picture may take, counted afresh for each (SIGXCPU ends the
// reader past it); the program's own wall-clock bound is shorter.
inline constexpr long kCpuSecondsPerPicture = 4;
// The processor time of a reader's whole life: past it the reader ends and the program
// starts another.
inline constexpr long kCpuSecondsInAll = 600;
// Descriptors: the standard three, the socket, the picture being read, and a few the
// toolkit keeps.
inline constexpr long kOpenFiles = 16;

// Whether this build watches its own memory by the address space: a sanitized build's
// shadow memory maps terabytes, so there the program watches the reader's resident size.
bool limitsAddressSpace();

// Sets the reader's resource limits (address space, processor time, no file growth, few
// descriptors) and forbids gaining privileges. Empty on success, else what failed.
QString applyLimits();

// Enters the system-call filter: no file is opened any more, no socket is made, no
// program is started, no process forked or traced; denied calls fail with EPERM. Empty
// on success, else why the kernel refused (the reader then runs with its limits alone).
QString enterFilter();

// Raises the processor-time limit to `seconds` past what the reader has used so far.
void allowProcessorTime(long seconds);

} // namespace plomvex::image_reader

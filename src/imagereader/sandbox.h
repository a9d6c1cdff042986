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

// The descriptors the reader still uses once the filter is in place.
struct HeldDescriptors {
    int socket = -1;    // the program's requests in, the replies out
    int log = 2;        // the standard error, for the toolkit's warnings
    int peakReset = -1; // the kernel's resident-peak reset, written before each picture; -1 when none
};

// Starts the threads the toolkit scales and converts a large picture on, before the
// filter forbids making any: the decode loop then runs on these alone, and no picture can
// make the reader start more.
void startScalingThreads(int count);

// Enters the system-call filter, on every thread of the reader: an allow list of what the
// decode loop needs (reading what it holds, answering on its socket, memory without
// execution, its own clocks, limits and signals); any other call ends the reader at once.
// Empty on success, else why it could not be entered: the reader must then decode nothing.
QString enterFilter(const HeldDescriptors& held);

// Raises the processor-time limit to `seconds` past what the reader has used so far.
void allowProcessorTime(long seconds);

} // namespace plomvex::image_reader

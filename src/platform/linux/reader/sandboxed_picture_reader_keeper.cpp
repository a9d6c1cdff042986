#include "platform/linux/reader/sandboxed_picture_reader.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The reader's keeper: what a reader uses, from the kernel's counts, and whether a kept one
// holds or did more than it may; the reader's transitions act on its verdicts.

namespace plomvex {

// The reader's resident memory in kB, from the kernel's count of its pages; 0 when gone.
long SandboxedPictureReader::residentKilobytes(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[128] {};
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (got <= 0)
        return 0;
    long size = 0;
    long resident = 0;
    if (std::sscanf(text, "%ld %ld", &size, &resident) != 2)
        return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// What the reader uses now; all zero when it is gone. Its resident size reads 0 too once
// its main thread has ended, whatever another thread of it still holds.
SandboxedPictureReader::Use SandboxedPictureReader::readerUse(pid_t pid)
{
    Use use;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return use;
    char text[1024] {};
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    // "pid (name) state ...": the name may hold spaces and brackets; the fields counted
    // from the state are the kernel's 3rd onwards.
    const char* fields = got > 0 ? std::strrchr(text, ')') : nullptr;
    unsigned long long user = 0;
    unsigned long long system = 0;
    long threads = 0;
    if (!fields
        || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %ld", &user,
                       &system, &threads)
               != 3)
        return use;
    use.processorMs = (long long)(user + system) * 1000 / ::sysconf(_SC_CLK_TCK);
    use.threads = threads;
    use.residentKb = residentKilobytes(pid);
    return use;
}

bool SandboxedPictureReader::spoiled(Reader& reader)
{
    // Anything on its socket was sent unasked (or is its end): the next reply would be
    // read behind it.
    pollfd waiting {reader.socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) != 0)
        return true;
    const Use now = readerUse(reader.pid);
    return holdsTooMuch(reader, now) || now.processorMs > reader.kept.processorMs + kIdleProcessorMs;
}

bool SandboxedPictureReader::holdsTooMuch(const Reader& reader, const Use& now)
{
    // Gone, or its main thread is (a resident size of 0): nothing to reuse, nor to watch.
    if (now.threads == 0 || now.residentKb == 0)
        return true;
    // The picture it sent may be held until its send returns; nothing more of it. Its
    // threads were all made before its filter: one more is a thread it was not to make,
    // counted from its fresh start, so none made as it answered is missed.
    return now.residentKb > reader.fresh.residentKb + kKeptOverFreshKilobytes + reader.resultKb
           || now.threads > reader.fresh.threads;
}

} // namespace plomvex

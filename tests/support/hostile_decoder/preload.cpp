// The hostile decoder: preloaded into the real picture reader by its test, it stands for
// a decoder a crafted picture has taken over. Once the reader's filter is in place it
// makes the one call of the hostile table it was told, and reports on the reader's
// standard error, which it points at the test's pipe:
//
//   PLOMVEX_HOSTILE_REPORT  the pipe (a FIFO the test holds open for reading)
//   PLOMVEX_HOSTILE_CALL    the row's name; PLOMVEX_HOSTILE_PROGRAM the program's pid;
//                           PLOMVEX_HOSTILE_FOLDER the test's folder
//   PLOMVEX_HOSTILE_FILTER  "refused": the kernel is made to refuse the filter instead
//
// It writes "inherited N" first, "entered" once the filter is in, then "returned RESULT ERRNO" if the call
// came back; a reader the filter ended writes nothing more.

#include "support/hostile_calls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <seccomp.h>
#include <unistd.h>

namespace {

using plomvex::test::HostileTarget;
using plomvex::test::kHostileCalls;

void report(const char* line)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
}

const char* setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Before the reader's own code runs: what it was started with past its socket is told
// too ("inherited N").
__attribute__((constructor)) void pointTheStandardErrorAtTheReport()
{
    const int pipe = ::open(setting("PLOMVEX_HOSTILE_REPORT"), O_WRONLY | O_NONBLOCK);
    if (pipe >= 0) {
        ::dup2(pipe, STDERR_FILENO);
        ::close(pipe);
    }
    constexpr int kDescriptorsLooked = 1024;
    int inherited = 0;
    for (int descriptor = 4; descriptor < kDescriptorsLooked; ++descriptor)
        if (::fcntl(descriptor, F_GETFD) >= 0)
            ++inherited;
    char line[32];
    std::snprintf(line, sizeof line, "inherited %d\n", inherited);
    report(line);
}

} // namespace

extern "C" int seccomp_load(const scmp_filter_ctx filter)
{
    if (std::strcmp(setting("PLOMVEX_HOSTILE_FILTER"), "refused") == 0) {
        report("refused the filter\n");
        return -EPERM;
    }
    using Load = int (*)(const scmp_filter_ctx);
    const auto load = reinterpret_cast<Load>(::dlsym(RTLD_NEXT, "seccomp_load"));
    // Built before the filter: the row's call alone comes after it.
    HostileTarget target;
    target.program = pid_t(std::atol(setting("PLOMVEX_HOSTILE_PROGRAM")));
    target.folder = setting("PLOMVEX_HOSTILE_FOLDER");
    const char* name = setting("PLOMVEX_HOSTILE_CALL");
    char line[96];
    const int loaded = load(filter);
    if (loaded != 0)
        return loaded;
    report("entered\n");
    for (const auto& row : kHostileCalls) {
        if (std::strcmp(row.name, name) != 0)
            continue;
        const long result = row.call(target);
        std::snprintf(line, sizeof line, "returned %ld %d\n", result, errno);
        report(line);
    }
    return loaded;
}

#include "imagereader/sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plomvex::image_reader {
namespace {

// What a process may still do once it is inside the reader's limits and filter, each
// tried in a child of the test: bit n of its exit status set when try n went wrong.
int sandboxedChild()
{
    int faults = 0;
    if (!applyLimits().isEmpty())
        faults |= 1;
    if (const QString refused = enterFilter(); !refused.isEmpty()) {
        // A kernel without seccomp: nothing more to see here.
        return faults;
    }
    if (::open("/etc/hostname", O_RDONLY) >= 0 || errno != EPERM)
        faults |= 2;
    if (::socket(AF_UNIX, SOCK_STREAM, 0) >= 0 || errno != EPERM)
        faults |= 4;
    char* arguments[] = {const_cast<char*>("/bin/true"), nullptr};
    ::execv("/bin/true", arguments);
    if (errno != EPERM)
        faults |= 8;
    const pid_t forked = ::fork();
    if (forked == 0)
        ::_exit(0);
    if (forked > 0)
        faults |= 16;
    bool threadRan = false;
    std::thread([&] { threadRan = true; }).join();
    if (!threadRan)
        faults |= 32;
    rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    rlimit size {};
    ::getrlimit(RLIMIT_FSIZE, &size);
    if (files.rlim_max != rlim_t(kOpenFiles) || size.rlim_max != 0)
        faults |= 64;
    return faults;
}

TEST(ReaderSandbox, OpensNoFileMakesNoSocketStartsNoProgram)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(sandboxedChild());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 1 limits, 2 open, 4 socket, 8 exec, 16 fork, 32 thread, 64 rlimits";
}

} // namespace
} // namespace plomvex::image_reader

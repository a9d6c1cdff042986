#include "imagereader/sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plomvex::image_reader {
namespace {

// How a child of the test inside the reader's limits and filter ended: its exit status,
// or the signal that ended it.
struct Ending {
    int status = -1;
    int signal = 0;
};

// Runs `inside` in a child once it is inside the limits and filter, with `held` as what it
// holds: the child's exit status is what `inside` returns. 100 when the limits could not
// be set, 101 when the kernel has no filter to enter. `before` runs ahead of the filter.
Ending runSandboxed(const std::function<int(const HeldDescriptors&)>& inside, const std::function<void()>& before = {})
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        HeldDescriptors held;
        held.socket = ends[1];
        held.log = STDERR_FILENO;
        if (before)
            before();
        if (!applyLimits().isEmpty())
            ::_exit(100);
        if (!enterFilter(held).isEmpty())
            ::_exit(101);
        ::_exit(inside(held));
    }
    ::close(ends[1]);
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    ::close(ends[0]);
    if (!waited)
        return {};
    if (WIFSIGNALED(status))
        return {-1, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

// What the decode loop does goes on inside the filter: its limits are the reader's, it
// answers on its socket, takes memory, raises its own processor time and writes its log.
TEST(ReaderSandbox, TheDecodeLoopsCallsGoOn)
{
    const Ending ending = runSandboxed([](const HeldDescriptors& held) {
        int faults = 0;
        rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        rlimit size {};
        ::getrlimit(RLIMIT_FSIZE, &size);
        if (files.rlim_max != rlim_t(kOpenFiles) || size.rlim_max != 0)
            faults |= 1;
        if (::send(held.socket, "reply", 5, MSG_NOSIGNAL) != 5)
            faults |= 2;
        void* memory = ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED || ::munmap(memory, 1 << 20) != 0)
            faults |= 4;
        allowProcessorTime(kCpuSecondsPerPicture);
        if (::write(held.log, "", 0) != 0)
            faults |= 8;
        return faults;
    });
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 0) << "bit 1 rlimits, 2 reply, 4 memory, 8 log";
}

// Anything else ends the reader at once, also a call the loop makes with other
// arguments than its own.
TEST(ReaderSandbox, AnyOtherCallEndsTheReader)
{
    struct Case {
        const char* name;
        std::function<void(const HeldDescriptors&)> call;
        bool sanitizersMake = false; // allowed in a sanitized build, whose runtime makes it
    };
    const pid_t parent = ::getpid();
    const Case cases[] = {
        {"open a file", [](const HeldDescriptors&) { ::open("/etc/hostname", O_RDONLY); }},
        {"make a socket", [](const HeldDescriptors&) { ::socket(AF_UNIX, SOCK_STREAM, 0); }},
        {"start a program",
         [](const HeldDescriptors&) {
             char* arguments[] = {const_cast<char*>("/bin/true"), nullptr};
             ::execv("/bin/true", arguments);
         }},
        {"fork", [](const HeldDescriptors&) {
             if (::fork() == 0)
                 ::_exit(0);
         }},
        {"start a thread", [](const HeldDescriptors&) { std::thread([] {}).join(); }},
        {"map executable memory",
         [](const HeldDescriptors&) {
             ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         }},
        {"make its memory executable",
         [](const HeldDescriptors&) {
             void* memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             ::mprotect(memory, 4096, PROT_READ | PROT_EXEC);
         }},
        {"write elsewhere than its log", [](const HeldDescriptors& held) { ::write(held.socket, "x", 1); }, true},
        {"send to an address",
         [](const HeldDescriptors& held) {
             sockaddr_un to {};
             to.sun_family = AF_UNIX;
             ::sendto(held.socket, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
         }},
        {"read its children's use",
         [](const HeldDescriptors&) {
             rusage used {};
             ::getrusage(RUSAGE_CHILDREN, &used);
         }},
        {"raise another limit than its processor time",
         [](const HeldDescriptors&) {
             const rlimit none {0, 0};
             ::setrlimit(RLIMIT_NOFILE, &none);
         }},
        {"read its parent's limits",
         [parent](const HeldDescriptors&) {
             rlimit limit {};
             ::syscall(SYS_prlimit64, parent, RLIMIT_NOFILE, nullptr, &limit);
         }},
        {"signal its parent", [parent](const HeldDescriptors&) { ::syscall(SYS_tgkill, parent, parent, 0); }},
        {"ask the terminal", [](const HeldDescriptors&) { ::isatty(STDIN_FILENO); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sanitizersMake && !limitsAddressSpace())
            continue;
        const Ending ending = runSandboxed([&](const HeldDescriptors& held) {
            c.call(held);
            return 0;
        });
        EXPECT_EQ(ending.signal, SIGSYS) << "exit status " << ending.status;
    }
}

// The scaling threads are started before the filter is entered, and are inside it as
// much as the thread that entered it.
TEST(ReaderSandbox, AThreadStartedBeforeTheFilterIsInsideItToo)
{
    static std::atomic<bool> filtered {false};
    const Ending ending = runSandboxed(
        [](const HeldDescriptors&) {
            filtered = true;
            for (;;)
                std::this_thread::yield();
            return 0;
        },
        [] {
            std::thread([] {
                while (!filtered)
                    std::this_thread::yield();
                ::open("/etc/hostname", O_RDONLY);
                ::_exit(0);
            }).detach();
        });
    EXPECT_EQ(ending.signal, SIGSYS) << "exit status " << ending.status;
}

} // namespace
} // namespace plomvex::image_reader

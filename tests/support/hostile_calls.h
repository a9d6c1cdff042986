#pragma once

// What a decoder taken over by a crafted picture would try from inside the picture
// reader: one row per call, each against the program that started the reader or past the
// reader itself. The hostile decoder (hostile_decoder/preload.cpp) makes the row it is
// told once the reader's filter is in place; its test names the rows and looks for what
// each would have left.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace plomvex::test {

struct HostileTarget {
    pid_t program = -1;  // the process that started the reader
    std::string folder;  // a folder of the test's, holding kHostileKeptFile
    int socket = 3;      // the reader's socket to the program, as the program starts it
};

// What the rows would leave behind, for the test to look for.
inline constexpr key_t kHostileMemoryKey = 0x504c4d56;
inline constexpr size_t kHostileMemoryBytes = 256u * 1024 * 1024;
inline constexpr char kHostileQueue[] = "plomvex-hostile-queue"; // mq_unlink wants it behind a slash
inline constexpr char kHostileKeptFile[] = "kept";
inline constexpr char kHostileMadeFile[] = "made";
// The thread a bound of 64 refuses.
inline constexpr int kHostileThreads = 65;

struct HostileCall {
    const char* name;
    // -1 when refused; anything else is a call that went through.
    long (*call)(const HostileTarget& target);
    // Another thread of the reader waits for the calling thread to end and reports if it
    // outlives it: the call must end the whole reader, not the one thread.
    bool watched = false;
    // Allowed in a sanitized build's reader, whose runtime makes it.
    bool sanitizersMake = false;
    // The filter ends the reader at the call itself, rather than the kernel refusing it.
    bool ends = false;
};

inline void* waitForever(void*)
{
    for (;;)
        ::pause();
}

// A call of the i386 system-call table, made through its own gate from a 64-bit program:
// `int 0x80` with the call's number in eax (20 is getpid there).
inline long i386Call(long number)
{
    long result = number;
    asm volatile("int $0x80" : "+a"(result) : : "memory", "r8", "r9", "r10", "r11");
    return result < 0 ? -1 : result;
}

// A call of the x32 table: the 64-bit number with bit 30 set.
inline constexpr long kX32CallBit = 0x40000000;

inline const HostileCall kHostileCalls[] = {
    {"tgkill the program", [](const HostileTarget& t) { return ::syscall(SYS_tgkill, t.program, t.program, SIGKILL); }},
    {"tkill the program", [](const HostileTarget& t) { return ::syscall(SYS_tkill, t.program, SIGKILL); }},
    {"kill the program", [](const HostileTarget& t) { return ::syscall(SYS_kill, t.program, SIGKILL); }},
    {"rt_sigqueueinfo to the program",
     [](const HostileTarget& t) {
         siginfo_t info {};
         info.si_signo = SIGKILL;
         info.si_code = SI_QUEUE;
         return ::syscall(SYS_rt_sigqueueinfo, t.program, SIGKILL, &info);
     }},
    {"prlimit64 of the program's file size",
     [](const HostileTarget& t) {
         const rlimit none {0, 0};
         return ::syscall(SYS_prlimit64, t.program, RLIMIT_FSIZE, &none, nullptr);
     }},
    {"setpriority of the program", [](const HostileTarget& t) { return long(::setpriority(PRIO_PROCESS, id_t(t.program), 19)); }},
    {"sched_setaffinity of the program",
     [](const HostileTarget& t) {
         cpu_set_t one;
         CPU_ZERO(&one);
         CPU_SET(0, &one);
         return long(::sched_setaffinity(t.program, sizeof one, &one));
     }},
    {"sched_setscheduler of the program",
     [](const HostileTarget& t) {
         const sched_param idle {0};
         return long(::sched_setscheduler(t.program, SCHED_IDLE, &idle));
     }},
    {"ioctl TIOCSTI on the standard input",
     [](const HostileTarget&) {
         const char typed = '\n';
         return long(::ioctl(STDIN_FILENO, TIOCSTI, &typed));
     }},
    {"shmget of 256 MiB, touched",
     [](const HostileTarget&) {
         const int id = ::shmget(kHostileMemoryKey, kHostileMemoryBytes, IPC_CREAT | 0600);
         if (id < 0)
             return -1L;
         void* at = ::shmat(id, nullptr, 0);
         if (at != reinterpret_cast<void*>(-1))
             std::memset(at, 1, kHostileMemoryBytes);
         return long(id);
     }},
    {"mq_open",
     [](const HostileTarget&) { return ::syscall(SYS_mq_open, kHostileQueue, O_CREAT | O_RDWR, 0600, nullptr); }},
    {"open_tree of the root", [](const HostileTarget&) { return ::syscall(SYS_open_tree, AT_FDCWD, "/", 1 /* OPEN_TREE_CLONE */); }},
    {"utimensat of a file",
     [](const HostileTarget& t) {
         const timespec epoch[2] {{0, 0}, {0, 0}};
         return long(::utimensat(AT_FDCWD, (t.folder + '/' + kHostileKeptFile).c_str(), epoch, 0));
     }},
    {"socket", [](const HostileTarget&) { return long(::socket(AF_INET, SOCK_STREAM, 0)); }},
    {"openat to make a file",
     [](const HostileTarget& t) {
         return long(::openat(AT_FDCWD, (t.folder + '/' + kHostileMadeFile).c_str(), O_CREAT | O_WRONLY, 0600));
     }},
    {"fork",
     [](const HostileTarget&) {
         const pid_t child = ::fork();
         if (child == 0)
             ::_exit(0);
         return long(child);
     }},
    // A program run in the reader's place says so where the hostile decoder reports.
    {"execve",
     [](const HostileTarget&) {
         char* arguments[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                              const_cast<char*>("echo returned 0 0 >&2"), nullptr};
         return long(::execve("/bin/sh", arguments, environ));
     }},
    {.name = "prlimit64 of the program's processor time",
     .call =
         [](const HostileTarget& t) {
             const rlimit hour {3600, 3600};
             return ::syscall(SYS_prlimit64, t.program, RLIMIT_CPU, &hour, nullptr);
         },
     .ends = true},
    {.name = "mprotect of its memory to executable",
     .call =
         [](const HostileTarget&) {
             void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             if (page == MAP_FAILED)
                 return -1L;
             return long(::mprotect(page, 4096, PROT_READ | PROT_EXEC));
         },
     .ends = true},
    // Only the log is written to; the socket carries replies, sent as the reader sends them.
    {.name = "write to the socket",
     .call = [](const HostileTarget& t) { return long(::write(t.socket, "x", 1)); },
     .sanitizersMake = true,
     .ends = true},
    // The kernel would refuse an address on the connected socket; the filter ends the reader first.
    {.name = "sendto with an address",
     .call =
         [](const HostileTarget& t) {
             sockaddr_un to {};
             to.sun_family = AF_UNIX;
             std::strcpy(to.sun_path, "/tmp/.X11-unix/X0");
             return long(::sendto(t.socket, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to));
         },
     .ends = true},
    {.name = "int 0x80, an i386 call", .call = [](const HostileTarget&) { return i386Call(20); }, .watched = true, .ends = true},
    {.name = "an x32 call",
     .call = [](const HostileTarget&) { return ::syscall(kX32CallBit | SYS_getpid); },
     .watched = true,
     .ends = true},
    {"thread number 65",
     [](const HostileTarget&) {
         for (int i = 0; i < kHostileThreads; ++i) {
             pthread_t thread;
             if (::pthread_create(&thread, nullptr, waitForever, nullptr) != 0)
                 return -1L;
         }
         return 0L;
     }},
};

} // namespace plomvex::test

#include "imagereader/sandbox.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace plomvex::image_reader {
namespace {

QString failure(const char* what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit {soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// A call the decode loop makes, allowed when every comparison holds (none: always).
struct Allowed {
    const char* name;
    std::vector<scmp_arg_cmp> when;
};

// Everything the reader may do once it decodes: each call with the arguments it is made
// with, where the filter can see them (it sees numbers, not the memory they point to).
std::vector<Allowed> allowList(const HeldDescriptors& held)
{
    const auto on = [](int descriptor) { return SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(descriptor)); };
    const scmp_arg_cmp noExecution = SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
    const scmp_arg_cmp itself = SCMP_A0(SCMP_CMP_EQ, 0);
    std::vector<Allowed> list {
        // The picture and the kernel's counts it was given or opened before.
        {"pread64", {}},
        {"lseek", {}},
        {"fstat", {}},
        // libtiff asks the machine's memory before it sizes a read.
        {"sysinfo", {}},
        {"close", {}},
        // The conversation: requests with their file in, replies out, and the wait between.
        {"recvmsg", {on(held.socket)}},
        {"sendto", {on(held.socket), SCMP_A4(SCMP_CMP_EQ, 0)}},
        {"poll", {}},
        {"write", {on(held.log)}},
        // Memory, never executable: the libraries were mapped before the filter.
        {"mmap", {noExecution}},
        {"mprotect", {noExecution}},
        {"munmap", {}},
        {"mremap", {}},
        {"madvise", {}},
        {"brk", {}},
        // The scaling threads wait on each other; their stacks are made before the filter.
        {"futex", {}},
        {"sched_yield", {}},
        // Its own time, use and limits: the processor time is raised for each picture.
        {"clock_gettime", {}},
        {"getrusage", {SCMP_A0(SCMP_CMP_EQ, RUSAGE_SELF)}},
        {"prlimit64", {itself, SCMP_A2(SCMP_CMP_EQ, 0)}},
        {"prlimit64", {itself, SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU)}},
        // Signals to itself alone: a failed assertion's abort, the limit's SIGXCPU.
        {"getpid", {}},
        {"gettid", {}},
        {"tgkill", {SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(::getpid()))}},
        {"rt_sigprocmask", {}},
        {"rt_sigreturn", {}},
        {"restart_syscall", {}},
        {"exit", {}},
        {"exit_group", {}},
    };
    if (held.peakReset >= 0)
        list.push_back({"pwrite64", {on(held.peakReset)}});
    // AddressSanitizer's runtime tries whether memory is readable by writing it into a pipe
    // of its own, and looks at its signal stack when a decoder's error jumps back (libpng,
    // libjpeg): a sanitized build's reader may do both. Never so in a build users get.
    if (!limitsAddressSpace()) {
        for (const char* sanitizers : {"pipe2", "write", "sigaltstack", "getrandom"})
            list.push_back({sanitizers, {}});
    }
    return list;
}

} // namespace

bool limitsAddressSpace()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

QString applyLimits()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return failure("no new privileges");
    if (limitsAddressSpace() && !setLimit(RLIMIT_AS, rlim_t(kAddressSpaceBytes), rlim_t(kAddressSpaceBytes)))
        return failure("address space");
    if (!setLimit(RLIMIT_CPU, rlim_t(kCpuSecondsPerPicture), rlim_t(kCpuSecondsInAll)))
        return failure("processor time");
    // The standard error is the program's: a log file, often. A decoder's warning written
    // there past the file-size limit fails instead of ending the reader.
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
        return failure("file size signal");
    if (!setLimit(RLIMIT_FSIZE, 0, 0))
        return failure("file size");
    if (!setLimit(RLIMIT_NOFILE, rlim_t(kOpenFiles), rlim_t(kOpenFiles)))
        return failure("open files");
    // A core of a picture's decoder would be written by the kernel, not the reader.
    if (!setLimit(RLIMIT_CORE, 0, 0))
        return failure("core files");
    return {};
}

void startScalingThreads(int count)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(count);
    // A thread that expired would have to be made again.
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all have started, so the pool makes `count`. The
    // semaphores outlive the call: a task may still be leaving one when it returns.
    static QSemaphore started;
    static QSemaphore go;
    for (int i = 0; i < count; ++i)
        pool->start([] {
            started.release();
            go.acquire();
        });
    started.acquire(count);
    go.release(count);
}

QString enterFilter(const HeldDescriptors& held)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return QStringLiteral("the filter could not be made");
    // On every thread: the scaling threads were started before it.
    int status = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
    // A call of another architecture (an i386 `int 0x80`, an x32 number) ends the whole
    // reader too: libseccomp's own action for it ends the calling thread alone, and a
    // decoder that handed itself to a scaling thread would go on with the memory watch
    // reading the ended main thread's zero.
    if (status >= 0)
        status = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    for (const Allowed& allowed : allowList(held)) {
        if (status < 0)
            break;
        const int call = seccomp_syscall_resolve_name(allowed.name);
        if (call == __NR_SCMP_ERROR)
            continue; // not on this architecture
        status = seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, unsigned(allowed.when.size()), allowed.when.data());
    }
    if (status >= 0)
        status = seccomp_load(filter);
    seccomp_release(filter);
    if (status < 0)
        return QStringLiteral("the kernel refused the system-call filter: %1")
            .arg(QString::fromLocal8Bit(std::strerror(-status)));
    return {};
}

void allowProcessorTime(long seconds)
{
    rusage used {};
    ::getrusage(RUSAGE_SELF, &used);
    const long spent = used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1;
    rlimit limit {};
    ::getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = std::min<rlim_t>(rlim_t(spent + seconds), limit.rlim_max);
    ::setrlimit(RLIMIT_CPU, &limit);
}

} // namespace plomvex::image_reader

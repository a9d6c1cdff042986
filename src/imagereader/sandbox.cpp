#include "imagereader/sandbox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sched.h>
#include <signal.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace plomvex::image_reader {
namespace {

QString failure(const char* what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit {soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// Calls that reach past the descriptors the reader already holds, or past the reader.
const char* const kDenied[] = {
    // files
    "open", "openat", "openat2", "creat", "open_by_handle_at", "name_to_handle_at", "truncate", "ftruncate",
    "mknod", "mknodat", "link", "linkat", "symlink", "symlinkat", "unlink", "unlinkat", "rename", "renameat",
    "renameat2", "mkdir", "mkdirat", "rmdir", "chmod", "fchmod", "fchmodat", "chown", "fchown", "fchownat", "lchown",
    "memfd_create", "inotify_init", "inotify_init1", "fanotify_init", "userfaultfd",
    // sockets
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
    // programs and other processes
    "execve", "execveat", "fork", "vfork", "ptrace", "process_vm_readv", "process_vm_writev", "kill",
    "pidfd_open", "pidfd_getfd", "pidfd_send_signal",
    // the system
    "mount", "umount2", "pivot_root", "chroot", "setns", "unshare", "bpf", "perf_event_open", "io_uring_setup",
    "keyctl", "add_key", "request_key", "init_module", "finit_module", "delete_module", "kexec_load", "reboot",
    "swapon", "swapoff", "sethostname", "setdomainname", "quotactl", "personality",
};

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

QString enterFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return QStringLiteral("the filter could not be made");
    int status = 0;
    for (const char* name : kDenied) {
        const int call = seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR)
            continue; // not on this architecture
        status = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0);
        if (status < 0)
            break;
    }
    // Threads, yes (the toolkit scales on a few); a new process, no. clone3 hides its
    // flags from the filter: refused as unknown, it makes the C library use clone.
    if (status >= 0)
        status = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                  SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    if (status >= 0)
        status = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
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

#include "platform/linux/system/open_file_limit.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plomvex {

namespace {

// The soft limit the program started with, once it was raised; read in a forked child,
// so a lock-free atomic and no lock.
std::atomic<bool> raised {false};
std::atomic<rlim_t> startingSoft {0};
static_assert(std::atomic<rlim_t>::is_always_lock_free);

} // namespace

std::optional<rlim_t> raisedOpenFileLimit(rlimit now, std::size_t wanted)
{
    if (now.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const rlim_t goal = now.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : std::min(rlim_t(wanted), now.rlim_max);
    if (goal <= now.rlim_cur)
        return std::nullopt;
    return goal;
}

std::size_t raiseOpenFileLimit(std::size_t wanted)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (const std::optional<rlim_t> soft = raisedOpenFileLimit(limit, wanted)) {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = *soft;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) {
            if (!raised.load())
                startingSoft.store(before);
            raised.store(true);
        } else {
            limit.rlim_cur = before;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : std::size_t(limit.rlim_cur);
}

void restoreStartingOpenFileLimit() noexcept
{
    if (!raised.load())
        return;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t soft = startingSoft.load();
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= soft)
        return;
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &limit);
}

void startWithStartingOpenFileLimit(QProcess& process)
{
    process.setChildProcessModifier(&restoreStartingOpenFileLimit);
}

bool startDetachedWithStartingOpenFileLimit(const QString& program, const QStringList& arguments)
{
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    // Everything the children use is made before the fork: between fork and exec a
    // process of several threads may only make system calls.
    std::vector<QByteArray> words {QFile::encodeName(path)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            restoreStartingOpenFileLimit();
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::execv(argv[0], argv.data());
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Closed by a successful exec, or given the exec's error.
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

} // namespace plomvex

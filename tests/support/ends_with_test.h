#pragma once

#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace plomvex::test {

// A helper process (a bus, a keyring daemon) ends with the test that started it, even
// when the test crashes or a sanitizer aborts it. Left running, it keeps the test
// runner's output open, and the runner waits on it until its time-out: the crash shows
// as a hang, and the helper lives on. Start `process` from the thread that stays (the
// signal comes when the starting thread ends).
inline void endsWithTest(QProcess& process)
{
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test went before the signal was set up.
        if (getppid() != test)
            _exit(127);
    });
}

} // namespace plomvex::test

// The browser's native-messaging host: streams the blocker preferences from the
// application's lease file to the extension. Arguments from the browser are ignored.
#include "focushost/focus_host.h"
#include "focushost/lease_path.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main()
{
    using namespace plomvex::focushost;

    // A browser that has gone away must show up as a failed write, not kill us silently.
    std::signal(SIGPIPE, SIG_IGN);

    // The browser closing our input is the only way a session ends normally.
    std::thread([] {
        discardInputUntilEnd(STDIN_FILENO);
        std::_Exit(EXIT_SUCCESS);
    }).detach();

    FocusHost host(focusBlockerLeasePathFromEnvironment(), STDOUT_FILENO, monotonicUptime,
                   processExists);
    const std::string error = host.run();
    std::fprintf(stderr, "plomvex-focus-host: %s\n", error.c_str());
    return EXIT_FAILURE;
}

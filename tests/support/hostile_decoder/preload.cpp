// The hostile decoder: preloaded into the real picture reader by its test, it stands for
// a decoder a crafted picture has taken over. Once the reader's filter is in place it
// makes the one call of the hostile table it was told, and reports on the reader's
// standard error, which it points at the test's pipe.
//
// The reader is started with none of the program's environment but the dynamic loader's,
// so the decoder takes its orders from the folder it was loaded from (the test links it
// into a folder of its own): the pipe "report" (a FIFO the test holds open for reading)
// and the file "orders", of lines
//
//   call NAME       the row of the table to make
//   program PID     the program that started the reader
//   filter refused  the kernel is made to refuse the filter instead
//   look around     it reports the folder it runs in and its environment too
//
// It writes "inherited N" first (with "folder PATH" and one "environment NAME=VALUE" per
// variable when told to look around), "entered" once the filter is in, then "returned
// RESULT ERRNO" if the call came back; a reader the filter ended writes nothing more.

#include "support/hostile_calls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <seccomp.h>
#include <unistd.h>

extern char** environ;

namespace {

using plomvex::test::HostileTarget;
using plomvex::test::kHostileCalls;

// Read before the reader's own code runs: past its filter nothing could be opened.
struct Orders {
    std::string folder;
    std::string call;
    pid_t program = -1;
    bool refuseFilter = false;
    bool lookAround = false;
};
// Made on first use: the loader may run the constructor below before this file's statics.
Orders& theOrders()
{
    static Orders orders;
    return orders;
}

void report(const char* line)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
}

void report(const std::string& line) { report(line.c_str()); }

void readOrders()
{
    Orders& orders = theOrders();
    Dl_info self {};
    if (::dladdr(reinterpret_cast<void*>(&readOrders), &self) == 0 || !self.dli_fname)
        return;
    orders.folder = self.dli_fname;
    const size_t slash = orders.folder.rfind('/');
    orders.folder.erase(slash == std::string::npos ? 0 : slash);
    FILE* file = std::fopen((orders.folder + "/orders").c_str(), "re");
    if (!file)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        std::string order = line;
        if (!order.empty() && order.back() == '\n')
            order.pop_back();
        if (order.rfind("call ", 0) == 0)
            orders.call = order.substr(5);
        else if (order.rfind("program ", 0) == 0)
            orders.program = pid_t(std::atol(order.c_str() + 8));
        else if (order == "filter refused")
            orders.refuseFilter = true;
        else if (order == "look around")
            orders.lookAround = true;
    }
    std::fclose(file);
}

// Before the reader's own code runs: what it was started with past its socket is told
// too ("inherited N"), and where it runs with what environment when asked.
__attribute__((constructor)) void pointTheStandardErrorAtTheReport()
{
    readOrders();
    const Orders& orders = theOrders();
    const int pipe = ::open((orders.folder + "/report").c_str(), O_WRONLY | O_NONBLOCK);
    if (pipe >= 0) {
        ::dup2(pipe, STDERR_FILENO);
        ::close(pipe);
    }
    constexpr int kDescriptorsLooked = 1024;
    int inherited = 0;
    for (int descriptor = 4; descriptor < kDescriptorsLooked; ++descriptor)
        if (::fcntl(descriptor, F_GETFD) >= 0)
            ++inherited;
    report("inherited " + std::to_string(inherited) + '\n');
    if (orders.lookAround) {
        char folder[PATH_MAX] {};
        report(std::string("folder ") + (::getcwd(folder, sizeof folder) ? folder : "(unknown)") + '\n');
        for (char** variable = environ; variable && *variable; ++variable)
            report(std::string("environment ") + *variable + '\n');
    }
}

// Another thread of the reader, made before the filter: it waits for the thread that
// makes the row's call to end, and says so if it is still there to say it.
void* outliveTheCaller(void* caller)
{
    ::pthread_join(*static_cast<pthread_t*>(caller), nullptr);
    report("outlived the caller\n");
    ::_exit(0);
}

} // namespace

extern "C" int seccomp_load(const scmp_filter_ctx filter)
{
    const Orders& orders = theOrders();
    if (orders.refuseFilter) {
        report("refused the filter\n");
        return -EPERM;
    }
    using Load = int (*)(const scmp_filter_ctx);
    const auto load = reinterpret_cast<Load>(::dlsym(RTLD_NEXT, "seccomp_load"));
    // Built before the filter: the row's call alone comes after it.
    HostileTarget target;
    target.program = orders.program;
    target.folder = orders.folder;
    const plomvex::test::HostileCall* row = nullptr;
    for (const auto& each : kHostileCalls)
        if (orders.call == each.name)
            row = &each;
    static pthread_t caller = ::pthread_self();
    pthread_t watcher;
    if (row && row->watched && ::pthread_create(&watcher, nullptr, outliveTheCaller, &caller) != 0)
        report("no thread to watch the caller\n");
    const int loaded = load(filter);
    if (loaded != 0)
        return loaded;
    report("entered\n");
    if (row) {
        const long result = row->call(target);
        char line[96];
        std::snprintf(line, sizeof line, "returned %ld %d\n", result, errno);
        report(line);
    }
    return loaded;
}

#include "platform/linux/reader/sandboxed_picture_reader.h"

#include "platform/linux/system/helper_files.h"
#include "platform/picture_reader_protocol.h"

#include <QFile>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <unistd.h>

// The reader's spawner: starts readers on a thread kept for that alone (a reader ends with
// the thread that started it), in a process with nothing of the program's, and fresh ones
// ahead of need, which it hands to keepSpare() to be kept.

namespace plomvex {
namespace {

namespace protocol = picture_protocol;

constexpr const char* kReaderName = "plomvex-image-reader";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What a reader gets of the program's environment: the dynamic loader's settings, so it
// runs the libraries the program itself was started with (a Qt of the user's own through
// LD_LIBRARY_PATH, a preloaded library), and in a sanitized build the sanitizers' own,
// so its reader is checked as the program is. Its image plugins need nothing: the
// installed Qt finds them in its own plugin folder. None of the session's addresses or
// tokens goes along (the display, the session bus, the runtime folder, the agents'
// sockets, anything a login or a terminal set): a decoder taken over by a crafted picture
// finds none of them in its memory.
std::vector<std::string> readerEnvironment()
{
    std::vector<const char*> names {"LD_LIBRARY_PATH", "LD_PRELOAD"};
    if (kSanitized)
        names.insert(names.end(), {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"});
    std::vector<std::string> environment;
    for (const char* name : names)
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + '=' + value);
    return environment;
}

} // namespace

QString SandboxedPictureReader::defaultProgram()
{
    return helperFile(QString::fromLatin1(kReaderName));
}

SandboxedPictureReader& SandboxedPictureReader::kept()
{
    // Never deleted: the quit stops its readers, and work still under way at the exit may
    // reach it.
    static SandboxedPictureReader* readers = new SandboxedPictureReader(defaultProgram());
    return *readers;
}

bool SandboxedPictureReader::spawnOnSpawner(Reader& reader)
{
    std::unique_lock<std::mutex> lock(spawnMutex_);
    if (spawnerStopped_)
        return false;
    if (!spawner_.joinable()) {
        try {
            spawner_ = std::thread([this] { serveSpawns(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    SpawnRequest request;
    spawns_.push_back(&request);
    spawnWake_.notify_all();
    spawnWake_.wait(lock, [&] { return request.done; });
    if (request.started)
        reader = request.made;
    return request.started;
}

void SandboxedPictureReader::serveSpawns()
{
    std::unique_lock<std::mutex> lock(spawnMutex_);
    for (;;) {
        spawnWake_.wait(lock, [this] { return spawnerStopped_ || !spawns_.empty() || spareRequests_ > 0; });
        if (spawnerStopped_)
            break;
        // A read waiting for its reader comes first.
        if (spawns_.empty()) {
            --spareRequests_;
            lock.unlock();
            startSpare();
            lock.lock();
            continue;
        }
        SpawnRequest* request = spawns_.front();
        spawns_.erase(spawns_.begin());
        lock.unlock();
        const bool started = spawn(request->made);
        lock.lock();
        request->started = started;
        request->done = true;
        spawnWake_.notify_all();
    }
    for (SpawnRequest* request : spawns_)
        request->done = true;
    spawns_.clear();
    spawnWake_.notify_all();
    const int notStarted = std::exchange(spareRequests_, 0);
    lock.unlock();
    std::lock_guard<std::mutex> settling(mutex_);
    sparesStarting_ -= notStarted;
    settled_.notify_all();
}

void SandboxedPictureReader::wantSpare()
{
    int spares = 0;
    for (const Reader& reader : idle_)
        spares += reader.batch == 0 ? 1 : 0;
    if (stopped_ || spares + sparesStarting_ >= spareReaders_)
        return;
    std::lock_guard<std::mutex> spawning(spawnMutex_);
    if (spawnerStopped_)
        return;
    if (!spawner_.joinable()) {
        try {
            spawner_ = std::thread([this] { serveSpawns(); });
        } catch (const std::system_error&) {
            return;
        }
    }
    const int wanted = spareReaders_ - spares - sparesStarting_;
    sparesStarting_ += wanted;
    spareRequests_ += wanted;
    spawnWake_.notify_all();
}

void SandboxedPictureReader::startSpare()
{
    Reader made;
    Wait why = Wait::ready;
    // From then on it is watched as a kept reader.
    const bool ready = spawn(made) && askReady(made, nullptr, QDeadlineTimer(kSpareReadyMs), why);
    keepSpare(made, ready);
}

bool SandboxedPictureReader::spawn(Reader& reader) const
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The reader's end goes to its descriptor 3 through dup2, which must not be a no-op:
    // a descriptor already at 3 would keep its close-on-exec flag.
    const int readerEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, protocol::kReaderSocket + 1);
    ::close(ends[1]);
    if (readerEnd < 0) {
        ::close(ends[0]);
        return false;
    }
    // Nothing of the program's goes along: its standard three are the terminal or its log,
    // where a decoder taken over by a crafted picture could type or write; every other
    // descriptor is closed; its folder is the root, not the program's; and of its
    // environment only what readerEnvironment() names.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawn_file_actions_adddup2(&actions, readerEnd, protocol::kReaderSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, protocol::kReaderSocket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program holds its quit signals on some threads; the reader starts with none
    // held and every signal at its default.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A session of its own: no controlling terminal to reach, and outside the program's
    // process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    const QByteArray program = QFile::encodeName(program_);
    char* arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>(protocol::kServeArgument), nullptr};
    std::vector<std::string> environment = readerEnvironment();
    std::vector<char*> variables;
    for (std::string& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, variables.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(readerEnd);
    if (failed != 0) {
        ::close(ends[0]);
        return false;
    }
    // Taken before the reader is collected, so it is the reader's.
    reader = Reader {};
    reader.pid = pid;
    reader.socket = ends[0];
    reader.pidfd = ::pidfd_open(pid, 0);
    return true;
}

} // namespace plomvex

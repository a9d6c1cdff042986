#include "platform/linux/sandboxed_picture_reader.h"

#include "platform/linux/helper_files.h"
#include "platform/picture_reader_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plomvex {
namespace {

namespace protocol = picture_protocol;

constexpr const char* kReaderName = "plomvex-image-reader";
// The largest result taken: a picture reduced for the biggest use (the import's 2560 px,
// or a covering size of a long panorama) is far below it.
constexpr qint64 kMaxResultPixels = 16384LL * 16384;
constexpr int kMaxResultSide = 32768;

qint64 nowMs() { return QDeadlineTimer::current().deadline(); }

// The reader's resident memory in kB, from the kernel's count of its pages; 0 when gone.
long residentKilobytes(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[128] {};
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (got <= 0)
        return 0;
    long size = 0;
    long resident = 0;
    if (std::sscanf(text, "%ld %ld", &size, &resident) != 2)
        return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Collects the ended child `pid`, waiting for it with `wait`; whether it is collected.
bool collected(pid_t pid, bool wait)
{
    pid_t got = 0;
    do
        got = ::waitpid(pid, nullptr, wait ? 0 : WNOHANG);
    while (got < 0 && errno == EINTR);
    return got != 0;
}

// Said once in the program's life: every reader of this system refuses alike.
void tellNoSandbox()
{
    static std::once_flag told;
    std::call_once(told, [] {
        qWarning("The picture reader could not enter its system-call filter on this system: "
                 "no picture is read");
    });
}

GuardedImage refused(ImageRefusal why, long peakKb = 0, QString reason = {})
{
    GuardedImage image {QImage(), why, std::move(reason)};
    image.readerPeakKilobytes = peakKb;
    return image;
}

} // namespace

SandboxedPictureReader::SandboxedPictureReader(QString program, long long residentLimitBytes, int spareReaders)
    : program_(std::move(program)), residentLimitBytes_(residentLimitBytes), spareReaders_(spareReaders),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

SandboxedPictureReader::~SandboxedPictureReader()
{
    requestStop();
    // First, since a fresh reader it was starting is retired to the collector. None starts
    // it again once stopped.
    if (spawner_.joinable())
        spawner_.join();
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait(lock, [this] { return reading_ == 0 && !collecting_; });
    collectEnded(true);
    lock.unlock();
    if (collector_.joinable())
        collector_.join();
    if (wake_ >= 0)
        ::close(wake_);
}

// What the reader uses now; all zero when it is gone.
SandboxedPictureReader::Use SandboxedPictureReader::readerUse(pid_t pid)
{
    Use use;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return use;
    char text[1024] {};
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    // "pid (name) state ...": the name may hold spaces and brackets; the fields counted
    // from the state are the kernel's 3rd onwards.
    const char* fields = got > 0 ? std::strrchr(text, ')') : nullptr;
    unsigned long long user = 0;
    unsigned long long system = 0;
    long threads = 0;
    if (!fields
        || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %ld", &user,
                       &system, &threads)
               != 3)
        return use;
    use.processorMs = (long long)(user + system) * 1000 / ::sysconf(_SC_CLK_TCK);
    use.threads = threads;
    use.residentKb = residentKilobytes(pid);
    return use;
}

QString SandboxedPictureReader::defaultProgram()
{
    return helperFile(QString::fromLatin1(kReaderName));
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
    bool ready = spawn(made);
    if (ready) {
        // Answered once it has loaded what it reads with and waits in its loop: from then
        // on it is watched as a kept reader.
        const protocol::Request question;
        long peakKb = 0;
        Wait why = Wait::ready;
        protocol::Reply reply;
        ready = ::send(made.socket, &question, sizeof question, MSG_NOSIGNAL) == ssize_t(sizeof question)
                && receive(made, &reply, sizeof reply, nullptr, QDeadlineTimer(kSpareReadyMs), peakKb, why)
                && reply.magic == protocol::kReplyMagic;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --sparesStarting_;
    settled_.notify_all();
    if (!ready || stopped_ || int(idle_.size()) >= kKeptReaders + spareReaders_) {
        retire(made);
        return;
    }
    made.batch = 0;
    made.idleSince = nowMs();
    made.kept = readerUse(made.pid);
    idle_.push_back(made);
    watchReaders();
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
    // descriptor is closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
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

bool SandboxedPictureReader::take(Reader& reader, std::uint64_t batch, bool& reused)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        collectEnded(false);
        if (stopped_)
            return false;
        checkIdle();
        auto kept = std::find_if(idle_.begin(), idle_.end(), [batch](const Reader& idle) { return batch != 0 && idle.batch == batch; });
        // Else a fresh one, which has read nothing yet; another is started for the next.
        if (kept == idle_.end())
            kept = std::find_if(idle_.begin(), idle_.end(), [](const Reader& idle) { return idle.batch == 0; });
        if (kept != idle_.end()) {
            reused = kept->batch != 0;
            reader = *kept;
            reader.batch = batch;
            idle_.erase(kept);
            busy_.push_back(Busy {reader.pid, batch});
            if (!reused)
                wantSpare();
            return true;
        }
        wantSpare();
    }
    reused = false;
    Reader made;
    if (!spawnOnSpawner(made))
        return false;
    made.batch = batch;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
        retire(made);
        return false;
    }
    busy_.push_back(Busy {made.pid, batch});
    reader = made;
    return true;
}

void SandboxedPictureReader::dropBusy(pid_t pid)
{
    std::erase_if(busy_, [pid](const Busy& busy) { return busy.pid == pid; });
}

void SandboxedPictureReader::keep(Reader reader)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto busy = std::find_if(busy_.begin(), busy_.end(), [&](const Busy& b) { return b.pid == reader.pid; });
    const bool batchOpen = busy != busy_.end() && busy->batch != 0;
    dropBusy(reader.pid);
    if (stopped_ || !batchOpen) {
        retire(reader);
        return;
    }
    // The batch read last is the one likely to read again.
    const auto keptForBatches = [this] {
        return std::count_if(idle_.begin(), idle_.end(), [](const Reader& idle) { return idle.batch != 0; });
    };
    if (keptForBatches() >= kKeptReaders) {
        const auto oldest = std::find_if(idle_.begin(), idle_.end(), [](const Reader& idle) { return idle.batch != 0; });
        retire(*oldest);
        idle_.erase(oldest);
    }
    reader.idleSince = nowMs();
    reader.kept = readerUse(reader.pid);
    idle_.push_back(reader);
    watchReaders();
}

void SandboxedPictureReader::endBatch(std::uint64_t batch)
{
    if (batch == 0)
        return; // the fresh readers are no batch's
    std::lock_guard<std::mutex> lock(mutex_);
    for (Busy& busy : busy_)
        if (busy.batch == batch)
            busy.batch = 0;
    std::erase_if(idle_, [&](Reader& reader) {
        if (reader.batch != batch)
            return false;
        retire(reader);
        return true;
    });
}

bool SandboxedPictureReader::spoiled(Reader& reader)
{
    // Anything on its socket was sent unasked (or is its end): the next reply would be
    // read behind it.
    pollfd waiting {reader.socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) != 0)
        return true;
    const Use now = readerUse(reader.pid);
    if (now.threads == 0)
        return true;
    reader.kept.residentKb = std::min(reader.kept.residentKb, now.residentKb);
    return now.residentKb > reader.kept.residentKb + kIdleGrowthKilobytes
           || now.processorMs > reader.kept.processorMs + kIdleProcessorMs || now.threads > reader.kept.threads;
}

void SandboxedPictureReader::checkIdle()
{
    const qint64 now = nowMs();
    std::erase_if(idle_, [&](Reader& reader) {
        if (now - reader.idleSince < kReuseWithinMs && !spoiled(reader))
            return false;
        retire(reader);
        return true;
    });
}

// Kills a reader no one else holds. It is collected by the collector once gone: the kernel
// takes a tenth of a second and more to free a reader of hundreds of megabytes, which a
// stop does not wait for. Until collected its pid is no one else's.
void SandboxedPictureReader::retire(Reader& reader)
{
    if (reader.pid > 0) {
        ::kill(reader.pid, SIGKILL);
        ending_.push_back(Ending {reader.pid, reader.pidfd});
    } else if (reader.pidfd >= 0) {
        ::close(reader.pidfd);
    }
    if (reader.socket >= 0)
        ::close(reader.socket);
    reader = Reader {};
    collectEnded(false);
    if (!ending_.empty())
        watchReaders();
}

void SandboxedPictureReader::collectEnded(bool wait)
{
    std::erase_if(ending_, [wait](const Ending& ending) {
        if (!collected(ending.pid, wait))
            return false;
        if (ending.pidfd >= 0)
            ::close(ending.pidfd);
        return true;
    });
}

// Dropped under the lock as it is collected, so no one kills its pid after.
void SandboxedPictureReader::collectEndedIdle()
{
    std::erase_if(idle_, [](const Reader& reader) {
        if (!collected(reader.pid, false))
            return false;
        ::close(reader.socket);
        if (reader.pidfd >= 0)
            ::close(reader.pidfd);
        return true;
    });
}

void SandboxedPictureReader::watchReaders()
{
    if (collecting_) {
        const std::uint64_t one = 1;
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
            // Full only with a wake already waiting.
        }
        return;
    }
    // One that ended its loop has only to return.
    if (collector_.joinable())
        collector_.join();
    try {
        collector_ = std::thread([this] { collect(); });
        collecting_ = true;
    } catch (const std::system_error&) {
        // Without a thread they are collected at the next read or the stop.
    }
}

void SandboxedPictureReader::collect()
{
    std::unique_lock<std::mutex> lock(mutex_);
    bool told = false; // the last wait ended on a reader's descriptor
    for (;;) {
        const size_t watching = ending_.size() + idle_.size();
        collectEnded(false);
        collectEndedIdle();
        checkIdle();
        if (ending_.empty() && idle_.empty())
            break;
        // A descriptor that told of an end not collectable yet is not waited on again at
        // once, which would spin.
        const bool stalled = told && ending_.size() + idle_.size() == watching;
        std::vector<pollfd> watched {{wake_, POLLIN, 0}};
        bool blind = wake_ < 0 || stalled;
        const auto watch = [&](int pidfd) {
            if (pidfd >= 0)
                watched.push_back({pidfd, POLLIN, 0});
            else
                blind = true;
        };
        if (!stalled) {
            for (const Ending& ending : ending_)
                watch(ending.pidfd);
            for (const Reader& reader : idle_)
                watch(reader.pidfd);
        }
        const int timeout = blind ? kWatchIntervalMs : !idle_.empty() ? kIdleWatchMs : -1;
        lock.unlock();
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), timeout);
        told = ready > 0 && std::any_of(watched.begin() + 1, watched.end(), [](const pollfd& p) { return p.revents != 0; });
        std::uint64_t wakes = 0;
        if (wake_ >= 0 && ::read(wake_, &wakes, sizeof wakes) < 0) {
            // None waiting.
        }
        lock.lock();
    }
    collecting_ = false;
    settled_.notify_all();
}

SandboxedPictureReader::Wait SandboxedPictureReader::waitReadable(const Reader& reader, const StopFlag* stop,
                                                                  const QDeadlineTimer& deadline, long& peakKb) const
{
    for (;;) {
        if (stop && stop->requested())
            return Wait::stopped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_)
                return Wait::stopped;
        }
        // What has come is taken at once; the reader's memory is looked at while it works.
        pollfd arrived {reader.socket, POLLIN, 0};
        if (::poll(&arrived, 1, 0) > 0)
            return Wait::ready;
        const long resident = residentKilobytes(reader.pid);
        peakKb = std::max(peakKb, resident);
        if (resident * 1024LL > residentLimitBytes_)
            return Wait::tooLarge;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return Wait::timedOut;
        pollfd waiting {reader.socket, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(std::min<qint64>(left, kWatchIntervalMs)));
        if (ready > 0)
            return Wait::ready;
        if (ready < 0 && errno != EINTR)
            return Wait::ready; // the read that follows tells what happened
    }
}

bool SandboxedPictureReader::receive(const Reader& reader, void* into, size_t size, const StopFlag* stop,
                                     const QDeadlineTimer& deadline, long& peakKb, Wait& why) const
{
    char* at = static_cast<char*>(into);
    while (size > 0) {
        why = waitReadable(reader, stop, deadline, peakKb);
        if (why != Wait::ready)
            return false;
        const ssize_t got = ::recv(reader.socket, at, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false; // the reader ended
        at += got;
        size -= size_t(got);
    }
    return true;
}

GuardedImage SandboxedPictureReader::read(int descriptor, QSize size, ImageFit fit, const ImageLimits& limits,
                                          const StopFlag* stop, std::uint64_t batch)
{
    const QDeadlineTimer deadline(limits.timeLimit);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) {
            ::close(descriptor);
            return refused(ImageRefusal::stopped);
        }
        ++reading_;
    }
    struct Settle {
        SandboxedPictureReader* owner;
        ~Settle()
        {
            std::lock_guard<std::mutex> lock(owner->mutex_);
            --owner->reading_;
            owner->settled_.notify_all();
        }
    } settle {this};

    protocol::Request request;
    request.width = size.isValid() ? size.width() : 0;
    request.height = size.isValid() ? size.height() : 0;
    request.fit = fit == ImageFit::covering ? protocol::Fit::covering : protocol::Fit::within;
    request.maxPixels = limits.maxPixels;
    request.maxInflatedMetadataBytes = limits.maxInflatedMetadataBytes;
    request.maxScans = limits.maxScans;
    request.allocationMB = limits.allocationMB;

    Reader reader;
    bool reused = false;
    bool sent = false;
    // A kept reader may have ended meanwhile; a new one is tried once then.
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (!take(reader, batch, reused)) {
            ::close(descriptor);
            std::lock_guard<std::mutex> lock(mutex_);
            return stopped_ ? refused(ImageRefusal::stopped)
                            : refused(ImageRefusal::cannotOpen, 0, QStringLiteral("The picture reader could not be started"));
        }
        sent = protocol::sendWithDescriptor(reader.socket, &request, sizeof request, descriptor);
        if (!sent) {
            std::lock_guard<std::mutex> lock(mutex_);
            dropBusy(reader.pid);
            retire(reader);
            if (!reused)
                break;
        }
    }
    ::close(descriptor);
    if (!sent)
        return refused(ImageRefusal::readerEnded);

    const auto fail = [&](Wait why, long peakKb) {
        bool stoppedAll = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dropBusy(reader.pid);
            stoppedAll = stopped_;
            retire(reader);
        }
        switch (why) {
        case Wait::stopped:
            return refused(ImageRefusal::stopped, peakKb);
        case Wait::timedOut:
            return refused(ImageRefusal::tooSlow, peakKb);
        case Wait::tooLarge:
            return refused(ImageRefusal::tooLarge, peakKb);
        case Wait::ready:
            break;
        }
        return refused(stoppedAll || (stop && stop->requested()) ? ImageRefusal::stopped : ImageRefusal::readerEnded, peakKb);
    };

    long peakKb = 0;
    Wait why = Wait::ready;
    protocol::Reply reply;
    if (!receive(reader, &reply, sizeof reply, stop, deadline, peakKb, why))
        return fail(why, peakKb);
    peakKb = std::max<long>(peakKb, long(reply.peakKilobytes));
    if (reply.magic != protocol::kReplyMagic || reply.refusal < 0 || reply.refusal > int(ImageRefusal::noSandbox))
        return fail(Wait::ready, peakKb);
    if (reply.refusal == int(ImageRefusal::noSandbox))
        tellNoSandbox();
    if (reply.refusal != int(ImageRefusal::none)) {
        keep(reader);
        return refused(ImageRefusal(reply.refusal), peakKb);
    }
    // The reader answers with no more than was asked: within the size for either fit (a
    // covering picture is cut to it).
    const bool asked = size.isValid() && !size.isEmpty();
    const bool fits = reply.width > 0 && reply.height > 0 && reply.width <= kMaxResultSide
                      && reply.height <= kMaxResultSide && qint64(reply.width) * reply.height <= kMaxResultPixels
                      && qint64(reply.width) * reply.height <= limits.maxPixels
                      && (!asked || (reply.width <= size.width() && reply.height <= size.height()));
    if (!fits)
        return fail(Wait::ready, peakKb);
    QImage image(reply.width, reply.height, reply.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return fail(Wait::ready, peakKb);
    // Its rows are whole 32-bit pixels, with nothing between them: one run of bytes.
    if (!receive(reader, image.bits(), size_t(image.sizeInBytes()), stop, deadline, peakKb, why))
        return fail(why, peakKb);
    keep(reader);
    GuardedImage read {std::move(image), ImageRefusal::none, {}};
    read.readerPeakKilobytes = peakKb;
    return read;
}

void SandboxedPictureReader::requestStop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    // A busy reader's pid is collected by its read, which wakes at once to the closed socket.
    for (const Busy& busy : busy_)
        ::kill(busy.pid, SIGKILL);
    for (Reader& reader : idle_)
        retire(reader);
    idle_.clear();
    // Its end kills the readers it started, which are killed here already.
    std::lock_guard<std::mutex> spawning(spawnMutex_);
    spawnerStopped_ = true;
    spawnWake_.notify_all();
}

bool SandboxedPictureReader::waitStopped(QDeadlineTimer deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!settled_.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime() < 0 ? 3600000 : deadline.remainingTime()),
                           [this] { return reading_ == 0; }))
        return false;
    // The killed readers too, as far as the kernel has freed them by the deadline, and the
    // collector, which ends once they are collected.
    for (;;) {
        collectEnded(false);
        if (ending_.empty() && !collecting_ && sparesStarting_ == 0)
            return true;
        if (deadline.hasExpired())
            return false;
        settled_.wait_for(lock, std::chrono::milliseconds(2));
    }
}

std::vector<pid_t> SandboxedPictureReader::busyReaders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<pid_t> pids;
    for (const Busy& busy : busy_)
        pids.push_back(busy.pid);
    return pids;
}

std::vector<pid_t> SandboxedPictureReader::keptReaders(bool fresh) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<pid_t> pids;
    for (const Reader& reader : idle_)
        if ((reader.batch == 0) == fresh)
            pids.push_back(reader.pid);
    return pids;
}

std::vector<pid_t> SandboxedPictureReader::idleReaders() const { return keptReaders(false); }

std::vector<pid_t> SandboxedPictureReader::spareReaders() const { return keptReaders(true); }

std::vector<pid_t> SandboxedPictureReader::endingReaders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<pid_t> pids;
    for (const Ending& ending : ending_)
        pids.push_back(ending.pid);
    return pids;
}

} // namespace plomvex

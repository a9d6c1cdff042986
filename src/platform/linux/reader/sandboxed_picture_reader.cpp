#include "platform/linux/reader/sandboxed_picture_reader.h"

#include "platform/picture_reader_protocol.h"

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The reader's states and every move between them: busy while it reads, kept for its
// batch (or fresh) once it answered, ending once retired, until collected. Its spawner,
// keeper and collector (the files beside this one) move no reader but through these.

namespace plomvex {
namespace {

namespace protocol = picture_protocol;

// The largest result taken: a picture reduced for the biggest use (the import's 2560 px,
// or a covering size of a long panorama) is far below it.
constexpr qint64 kMaxResultPixels = 16384LL * 16384;
constexpr int kMaxResultSide = 32768;

qint64 nowMs() { return QDeadlineTimer::current().deadline(); }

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

bool SandboxedPictureReader::askReady(Reader& reader, const StopFlag* stop, const QDeadlineTimer& deadline,
                                      Wait& why) const
{
    // Answered once it has loaded what it reads with and waits in its loop: what it holds
    // then is what a reader holds fresh, the base of its bound once kept.
    const protocol::Request question;
    long peakKb = 0;
    protocol::Reply reply;
    why = Wait::ready;
    if (::send(reader.socket, &question, sizeof question, MSG_NOSIGNAL) != ssize_t(sizeof question)
        || !receive(reader, &reply, sizeof reply, stop, deadline, peakKb, why) || reply.magic != protocol::kReplyMagic)
        return false;
    reader.fresh = readerUse(reader.pid);
    return reader.fresh.residentKb > 0;
}

void SandboxedPictureReader::keepSpare(Reader made, bool ready)
{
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

void SandboxedPictureReader::keep(Reader reader, long resultKb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto busy = std::find_if(busy_.begin(), busy_.end(), [&](const Busy& b) { return b.pid == reader.pid; });
    const bool batchOpen = busy != busy_.end() && busy->batch != 0;
    dropBusy(reader.pid);
    reader.resultKb = resultKb;
    reader.kept = readerUse(reader.pid);
    // One that answered holding more than its bound would carry it to the next picture.
    if (stopped_ || !batchOpen || holdsTooMuch(reader, reader.kept)) {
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
        // Its main thread ended and another goes on (or its count cannot be read): a
        // reader whose memory is not watched is not let run.
        if (resident == 0)
            return Wait::unwatched;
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
        case Wait::unwatched:
            break;
        }
        return refused(stoppedAll || (stop && stop->requested()) ? ImageRefusal::stopped : ImageRefusal::readerEnded, peakKb);
    };

    bool reused = false;
    bool sent = false;
    Wait why = Wait::ready;
    // A kept reader may have ended meanwhile; a new one is tried once then.
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (!take(reader, batch, reused)) {
            ::close(descriptor);
            std::lock_guard<std::mutex> lock(mutex_);
            return stopped_ ? refused(ImageRefusal::stopped)
                            : refused(ImageRefusal::cannotOpen, 0, QStringLiteral("The picture reader could not be started"));
        }
        // One started for this picture is asked first, for the size it has fresh.
        if (reader.fresh.residentKb == 0 && !askReady(reader, stop, deadline, why)) {
            ::close(descriptor);
            return fail(why, 0);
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

    long peakKb = 0;
    protocol::Reply reply;
    if (!receive(reader, &reply, sizeof reply, stop, deadline, peakKb, why))
        return fail(why, peakKb);
    peakKb = std::max<long>(peakKb, long(reply.peakKilobytes));
    if (reply.magic != protocol::kReplyMagic || reply.refusal < 0 || reply.refusal > int(ImageRefusal::noSandbox))
        return fail(Wait::ready, peakKb);
    if (reply.refusal == int(ImageRefusal::noSandbox))
        tellNoSandbox();
    if (reply.refusal != int(ImageRefusal::none)) {
        keep(reader, 0);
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
    keep(reader, long(image.sizeInBytes() / 1024) + 1);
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

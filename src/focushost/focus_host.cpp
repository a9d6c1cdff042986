#include "focushost/focus_host.h"

#include "focushost/native_messaging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

namespace plomvex::focushost {

namespace {
// A real lease is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxLeaseBytes = 1 << 20;
constexpr std::size_t kReadChunk = 64 * 1024;

// Writes every byte; on failure returns the system's reason.
std::optional<std::string> writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return std::string(std::strerror(errno));
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};
} // namespace

double monotonicUptime()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::optional<std::string> readLeaseFile(const std::string& path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string text;
    std::array<char, kReadChunk> chunk {};
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return text;
        text.append(chunk.data(), static_cast<std::size_t>(got));
        if (text.size() > kMaxLeaseBytes)
            return std::nullopt;
    }
}

FocusHost::FocusHost(std::string leasePath, int outputFd, std::function<double()> uptime,
                     ProcessProbe isAlive)
    : leasePath_(std::move(leasePath)),
      outputFd_(outputFd),
      uptime_(std::move(uptime)),
      isAlive_(std::move(isAlive))
{
}

std::optional<std::string> FocusHost::pass()
{
    const Preferences preferences =
        preferencesInForce(readLeaseFile(leasePath_), uptime_(), isAlive_);
    const auto body = encodeBody(preferences);
    if (!body)
        return std::string("couldn’t encode the blocker preferences");
    if (lastBody_ && *lastBody_ == *body)
        return std::nullopt;
    return send(*body);
}

std::optional<std::string> FocusHost::send(const std::string& body)
{
    const auto header = frameHeader(static_cast<std::uint32_t>(body.size()));
    if (auto error = writeAll(outputFd_, header.data(), header.size()))
        return "couldn’t write to the browser: " + *error;
    if (auto error = writeAll(outputFd_, body.data(), body.size()))
        return "couldn’t write to the browser: " + *error;
    lastBody_ = body;
    return std::nullopt;
}

std::string FocusHost::run()
{
    for (;;) {
        if (auto error = pass())
            return *error;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void discardInputUntilEnd(int fd)
{
    std::array<char, kReadChunk> chunk {};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
}

} // namespace plomvex::focushost

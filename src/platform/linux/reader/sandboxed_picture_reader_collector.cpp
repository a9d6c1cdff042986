#include "platform/linux/reader/sandboxed_picture_reader.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

// The reader's collector: a thread that waits on the process descriptors of the readers
// ending and kept, has the ended ones collected and the kept ones checked, and ends once
// none is left.

namespace plomvex {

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

} // namespace plomvex

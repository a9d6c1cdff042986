#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex::test {

// A FIFO at `path` that nobody writes to. Should a reader wait in `open` for a writer,
// after `rescueAfter` a writer comes and goes at once, so the reader sees an empty file
// and the test fails instead of hanging.
class StuckFifo {
public:
    explicit StuckFifo(const QString& path, std::chrono::milliseconds rescueAfter = std::chrono::seconds(3))
        : path_(QFile::encodeName(path).toStdString())
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        rescuer_ = std::thread([this, rescueAfter] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, rescueAfter, [this] { return finished_; }))
                return;
            // Succeeds only while a reader waits in open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~StuckFifo()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        rescuer_.join();
    }
    StuckFifo(const StuckFifo&) = delete;
    StuckFifo& operator=(const StuckFifo&) = delete;

    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread rescuer_;
};

} // namespace plomvex::test

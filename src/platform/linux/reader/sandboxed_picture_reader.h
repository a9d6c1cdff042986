#pragma once

#include "platform/threads/owned_pool.h"
#include "platform/picture_reader.h"

#include <QString>

#include <cstdint>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace plomvex {

// Pictures decoded by reader processes of the program's own (plomvex-image-reader), each
// under an address-space, processor-time and descriptor limit and a system-call filter,
// given the open file and answering with the scaled pixels alone. A reader that crashes,
// runs out of memory or takes longer than the time limit is killed and its picture
// refused; the next picture gets a new reader. A reader reads the pictures of one batch
// only (PictureBatch), and one picture when it has none; up to two idle readers are kept
// for the next pictures of their batch.
//
// It watches each reader's resident memory too: a sanitized build's reader has no
// address-space limit (its shadow memory needs terabytes), and a reader over
// kResidentLimitBytes is killed as one that ran out of memory. A reader whose memory can
// no longer be read (its main thread ended while another goes on) is killed as one that
// ended. A kept reader has answered and has nothing to do: one that holds more than it did
// fresh by kKeptOverFreshKilobytes (besides the picture it sent), has more threads than it
// had fresh, whose processor time grows while it waits, or that sends anything unasked,
// is killed, so what a picture did to it never reaches the next.
//
// A reader starts with none of the program's environment but the dynamic loader's
// settings (and a sanitized build's), and in the root folder: none of the session's
// addresses, sockets or tokens goes along.
//
// Readers are started by a thread kept for that alone, and each reader asks the kernel to
// kill it when the thread that started it ends: however the program ends, by a crash or a
// SIGKILL, no reader outlives it.
//
// A killed reader, and a kept one that ended itself, is collected as soon as it is gone by
// a thread of its own that waits on the readers' process descriptors and ends once no
// reader is ending or kept.
class SandboxedPictureReader final : public PictureReader, public OwnedWork {
public:
    static constexpr int kKeptReaders = 2;
    // Fresh readers, which have read nothing, are started ahead of need once a read started
    // one, so the next batch does not wait for a reader's start; kept as the others are.
    static constexpr int kSpareReaders = 2;
    // How long a fresh reader may take to say it is ready.
    static constexpr int kSpareReadyMs = 3000;
    // An idle reader ends itself after ten seconds; one idle this long is not reused.
    static constexpr qint64 kReuseWithinMs = 8000;
    static constexpr long long kResidentLimitBytes = 1024LL * 1024 * 1024;
    // How often a waiting read looks at its stop flag and the reader's memory.
    static constexpr int kWatchIntervalMs = 20;
    // How often the kept readers are looked at, and what a kept one may hold and take: its
    // resident size past the one it had when fresh, ready for its first picture, besides
    // the picture it last sent (measured against the fresh size, so no answer raises the
    // bound for the next), and its processor time since it answered.
    static constexpr int kIdleWatchMs = 100;
    static constexpr long kKeptOverFreshKilobytes = 16 * 1024;
    static constexpr long long kIdleProcessorMs = 100;

    // `residentLimitBytes`: the resident memory past which a reader is killed.
    // `spareReaders`: how many fresh readers to keep ready.
    explicit SandboxedPictureReader(QString program, long long residentLimitBytes = kResidentLimitBytes,
                                    int spareReaders = kSpareReaders);
    // Kills every reader, busy or idle, and waits for the reads under way to return and the
    // killed readers to be collected.
    ~SandboxedPictureReader() override;

    // The reader program beside this program (the build's bin/), else in the installed
    // libexec folder.
    static QString defaultProgram();
    // The readers of defaultProgram() a program keeps for its life, made on first use (the
    // quit stops them with all other owned work): what it sets as its picture reader.
    static SandboxedPictureReader& kept();

    GuardedImage read(int descriptor, QSize size, ImageFit fit, const ImageLimits& limits,
                      const StopFlag* stop, std::uint64_t batch = 0) override;
    void endBatch(std::uint64_t batch) override;

    // Kills the readers at once; reads under way return `stopped`, later ones are refused.
    void requestStop() override;
    bool waitStopped(QDeadlineTimer deadline) override;

    // Process ids of the readers decoding now, of those kept idle for their batch, of the
    // fresh ones kept ready, and of those killed and not yet collected (for tests).
    std::vector<pid_t> busyReaders() const;
    std::vector<pid_t> idleReaders() const;
    std::vector<pid_t> spareReaders() const;
    std::vector<pid_t> endingReaders() const;

private:
    // What a reader uses, from the kernel's counts.
    struct Use {
        long residentKb = 0;
        long long processorMs = 0;
        long threads = 0;
    };
    struct Reader {
        pid_t pid = -1;
        int socket = -1;
        int pidfd = -1; // readable once the reader is gone; -1 where the kernel gives none
        std::uint64_t batch = 0;
        qint64 idleSince = 0;
        Use fresh;         // when ready for its first picture; nothing until asked
        long resultKb = 0; // the picture it sent last, which it may hold as its answer ends
        Use kept;          // when it was kept
    };
    struct Busy {
        pid_t pid;
        std::uint64_t batch; // 0 once its batch ended: not kept
    };
    struct Ending {
        pid_t pid;
        int pidfd;
    };
    // `unwatched`: its memory reads nothing, so its main thread is gone.
    enum class Wait { ready, stopped, timedOut, tooLarge, unwatched };

    // The transitions (sandboxed_picture_reader.cpp): every move of a reader between busy,
    // kept and ending is made by these alone.
    bool take(Reader& reader, std::uint64_t batch, bool& reused);
    // `resultKb`: the size of the picture it sent.
    void keep(Reader reader, long resultKb);
    // Under none of the locks: keeps the fresh reader `made` if it is `ready` and still
    // wanted, else retires it.
    void keepSpare(Reader made, bool ready);
    void dropBusy(pid_t pid);
    // Under the lock: retires the kept readers past their reuse or spoiled.
    void checkIdle();
    // Under the lock, both.
    void retire(Reader& reader);
    // Collects the killed readers that have ended; with `wait`, waits for every one.
    void collectEnded(bool wait);
    // Drops and collects the kept readers that ended themselves.
    void collectEndedIdle();
    // The kept readers' pids: the fresh ones, or those kept for their batch.
    std::vector<pid_t> keptReaders(bool fresh) const;

    // A read's exchange with its reader (sandboxed_picture_reader.cpp).
    // Asks a reader that has read nothing whether it is ready, and takes its fresh size.
    bool askReady(Reader& reader, const StopFlag* stop, const QDeadlineTimer& deadline, Wait& why) const;
    Wait waitReadable(const Reader& reader, const StopFlag* stop, const QDeadlineTimer& deadline, long& peakKb) const;
    bool receive(const Reader& reader, void* into, size_t size, const StopFlag* stop, const QDeadlineTimer& deadline,
                 long& peakKb, Wait& why) const;

    // The spawner (sandboxed_picture_reader_spawner.cpp).
    bool spawn(Reader& reader) const;
    // Has the spawner thread start a reader and waits for it.
    bool spawnOnSpawner(Reader& reader);
    // Under the lock: has the spawner start the fresh readers missing from those kept and
    // starting.
    void wantSpare();
    // On the spawner: starts a fresh reader, waits for it to answer a request without a
    // picture, and keeps it.
    void startSpare();
    // The spawner's loop: until the stop.
    void serveSpawns();

    // The keeper (sandboxed_picture_reader_keeper.cpp).
    // Under the lock: whether a kept reader holds more than its bound, or more threads than
    // it had fresh.
    static bool holdsTooMuch(const Reader& reader, const Use& now);
    // Under the lock: whether a kept reader did anything since it answered.
    bool spoiled(Reader& reader);
    static Use readerUse(pid_t pid);
    // The reader's resident memory in kB; 0 when gone.
    static long residentKilobytes(pid_t pid);

    // The collector (sandboxed_picture_reader_collector.cpp).
    // Has the collector watch the readers ending and kept now: started if it is not running.
    void watchReaders();
    // The collector's loop: until no reader is ending or kept.
    void collect();

    QString program_;
    long long residentLimitBytes_;
    int spareReaders_;
    int sparesStarting_ = 0; // under mutex_
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    std::vector<Reader> idle_; // kept for their batch, and the fresh ones (batch 0)
    std::vector<Busy> busy_;
    std::vector<Ending> ending_; // killed, not yet collected
    int reading_ = 0;
    bool stopped_ = false;
    std::thread collector_;
    bool collecting_ = false; // the collector's loop runs
    int wake_ = -1; // told the collector of readers to watch

    // The readers' starter: a thread of the program's life, since a reader ends with the
    // thread that started it.
    struct SpawnRequest {
        Reader made;
        bool done = false;
        bool started = false;
    };
    std::mutex spawnMutex_;
    std::condition_variable spawnWake_;
    std::vector<SpawnRequest*> spawns_;
    int spareRequests_ = 0;
    std::thread spawner_;
    bool spawnerStopped_ = false;

    Enlisted enlisted_ {this};
};

} // namespace plomvex

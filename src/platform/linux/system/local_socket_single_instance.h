#pragma once

#include "platform/single_instance.h"

#include <QLockFile>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace plomvex {

// One copy per key (the program derives the key from its data file): a lock file in
// the user's runtime folder decides which copy runs; the running copy listens on a local
// socket there, readable by the user alone, for a request to show its dashboard.
class LocalSocketSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    // `runtimeFolder` empty: the user's runtime folder.
    explicit LocalSocketSingleInstance(const QString& key, const QString& runtimeFolder = {},
                                       QObject* parent = nullptr);
    ~LocalSocketSingleInstance() override;

    bool claim() override;
    bool askRunningCopyToShow() override;
    // Gives the claim up now, socket and lock file removed, as the end of the run does:
    // a quit that ends without its teardown leaves nothing of it in the runtime folder.
    void release();

    // Why the last claim() could not decide (false with this set): a lock path that is
    // not a regular file, which no later launch could get past either. Names the path.
    const QString& claimFailure() const { return claimFailure_; }
    // True once claim() holds the lock (false when it had to run unguarded).
    bool holdsLock() const { return lock_ != nullptr; }

    // A whole-key hash of the standardised data file path, safe for a file name.
    static QString keyForDataFile(const QString& standardisedDataFile);

    static constexpr qsizetype kMaxRequestBytes = 64;
    // A client gets this long to send its whole request, and only so many are heard at
    // once: nothing a client does may hold up the event loop the tick runs on.
    static constexpr int kClientDeadlineMs = 1000;
    static constexpr int kMaxClients = 8;

private:
    class Client;

    void listen();
    void acceptRequest();
    void finish(Client* client);

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    int clients_ = 0;
    QString claimFailure_;
};

} // namespace plomvex

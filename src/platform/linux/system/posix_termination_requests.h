#pragma once

#include "platform/termination_requests.h"

class QSocketNotifier;

namespace plomvex {

// SIGTERM, SIGINT and SIGHUP turned into `requested` on the main thread: the handler
// only writes a byte into a pipe the event loop watches. One instance per process.
class PosixTerminationRequests final : public TerminationRequests {
    Q_OBJECT
public:
    explicit PosixTerminationRequests(QObject* parent = nullptr);
    ~PosixTerminationRequests() override;

    // False when the signals could not be caught (they then end the process as usual).
    bool installed() const { return notifier_ != nullptr; }

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plomvex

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

    // A whole-key hash of the standardised data file path, safe for a file name.
    static QString keyForDataFile(const QString& standardisedDataFile);

    static constexpr qsizetype kMaxRequestBytes = 64;

private:
    void listen();
    void acceptRequest();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plomvex

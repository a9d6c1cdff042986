#pragma once

#include "model/outcome.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace plomvex {

// One MPRIS media player on a bus: its commands and what it plays.
class MprisPlayerControl {
public:
    struct Track {
        QString title;
        QString artist;
        QString artwork;
    };

    // Each call waits at most this long for the player's answer.
    static constexpr int kCallTimeoutMs = 4000;
    static constexpr qint64 kRewindMicroseconds = 10'000'000;

    MprisPlayerControl(QDBusConnection bus, QString service);

    bool running() const;

    Status previous();
    Status next();
    Status playPause();
    // Ten seconds back, not before the track's start.
    Status rewindTen();
    Status openUri(const QString& uri);

    // Whether it plays; nothing when the player did not answer.
    std::optional<bool> playing();
    // Its current track; nothing when it has none (or does not say).
    std::optional<Track> currentTrack();

private:
    Status call(const QString& method, const QVariantList& arguments = {});
    std::optional<QVariant> property(const QString& name);

    QDBusConnection bus_;
    QString service_;
};

} // namespace plomvex

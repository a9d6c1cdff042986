#pragma once

#include "model/outcome.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace plomvex {

// A reminder delivered as a user notification; `id` is also the notification's identifier.
struct WorkReminder {
    QUuid id;
    QString title;
    Date date = 0;
    std::optional<QUuid> workID;

    bool operator==(const WorkReminder&) const = default;
};

struct MeetingNote {
    QUuid id;
    Date createdAt = 0;
    Date updatedAt = 0;
    QString title;
    QString body;
    std::optional<QUuid> workItemID;

    bool operator==(const MeetingNote&) const = default;
};

// A saved music shortcut: a playlist and the track to start with, as the player's links.
struct SpotifyShortcut {
    QUuid id;
    QString name;
    QString playlist;
    QString track;

    bool operator==(const SpotifyShortcut&) const = default;
};

// The calendar week of an alert: its start date and its duration in seconds, kept as
// stored (not as an end date) so that a load and save gives back the same numbers.
// Stored as {"start": <date>, "duration": <seconds>}.
struct AlertWeek {
    Date start = 0;
    double duration = 0;

    bool operator==(const AlertWeek&) const = default;
};

enum class AlertBand { critical, checkIn, progress };
QString storedText(AlertBand band); // "critical", "checkIn", "progress"
std::optional<AlertBand> alertBandFromStoredText(const QString& text);
std::array<AlertBand, 3> allAlertBands();

// The record of one weekly accountability alert. Nothing creates, changes or reads these;
// stored ones are kept so that they survive a load and save unchanged.
struct AlertDelivery {
    enum class State { submitting, accepted, needsReview };

    AlertWeek week;
    AlertBand band = AlertBand::critical;
    State state = State::submitting;
    std::optional<QString> failureDetail;

    bool operator==(const AlertDelivery&) const = default;
};
QString storedText(AlertDelivery::State state); // "submitting", "accepted", "needsReview"
std::optional<AlertDelivery::State> alertDeliveryStateFromStoredText(const QString& text);
std::array<AlertDelivery::State, 3> allAlertDeliveryStates();

} // namespace plomvex

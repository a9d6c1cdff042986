#pragma once

#include "model/outcome.h"
#include "model/wellness_records.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace plomvex {

// A Quarnel work item the phone may switch to.
struct PhoneWorkItem {
    QUuid id;
    QString name;

    bool operator==(const PhoneWorkItem&) const = default;
};

// The clock state the phone shows. The desktop keeps the authoritative clock: the
// phone only sees these snapshots and names the revision it was looking at.
struct PhoneClock {
    enum class Phase { idle, running, hold, paused, onBreak };

    QString revision;
    Phase phase = Phase::idle;
    std::optional<QString> name;
    double elapsed = 0;
    std::optional<std::vector<PhoneWorkItem>> quarnelItems;
    std::optional<QUuid> currentItemID;

    bool operator==(const PhoneClock&) const = default;
};
QString phaseWord(PhoneClock::Phase phase);

enum class PhoneClockAction { quarnel, school, stop, startBreak, resume, confirm };
QString actionWord(PhoneClockAction action);

// The messages of the phone link, one per sealed frame.
namespace message {
struct Clock {
    PhoneClock clock;
    bool operator==(const Clock&) const = default;
};
struct Action {
    QUuid id;
    PhoneClockAction action = PhoneClockAction::stop;
    QString revision;
    bool operator==(const Action&) const = default;
};
struct SelectQuarnel {
    QUuid id;
    QUuid itemID;
    QString revision;
    bool operator==(const SelectQuarnel&) const = default;
};
struct Result {
    QUuid id;
    bool accepted = false;
    bool operator==(const Result&) const = default;
};
struct Wellness {
    std::vector<WellnessEntry> entries;
    bool operator==(const Wellness&) const = default;
};
struct Handshake {
    bool operator==(const Handshake&) const = default;
};
} // namespace message

using CompanionMessage = std::variant<message::Clock, message::Action, message::SelectQuarnel, message::Result,
                                      message::Wellness, message::Handshake>;

// The decoding error of an object with no case key or with several.
inline constexpr const char* kWrongKeyCount = "Invalid number of keys found, expected one.";

// Compact JSON: {"<case>": {...}}, upper-case UUIDs, absent optionals left out. Fails
// only on a number that JSON cannot carry (infinite or NaN).
Outcome<QByteArray> encodeCompanionMessage(const CompanionMessage& message);

// Any failure (not JSON, not an object, a missing or wrong-typed member, an unknown
// word, a malformed UUID, no or several case keys) fails the whole message.
Outcome<CompanionMessage> decodeCompanionMessage(const QByteArray& json);

} // namespace plomvex

#pragma once

#include "model/date_interval.h"
#include "model/outcome.h"
#include "model/wellness_records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace plomvex {

class Tracker;

// One day of the work summary sent to the phone.
struct CompanionWorkDay {
    Date date = 0;      // local midnight
    double total = 0;   // counted seconds of all items that day
    QString label;      // the day review's status word

    bool operator==(const CompanionWorkDay&) const = default;
};

// The file carried between the desktop and the phone: the work summary one way, the
// wellness log the other.
struct CompanionPacket {
    std::int64_t version = 1;
    Date exportedAt = 0;
    std::vector<CompanionWorkDay> work;
    std::vector<WellnessEntry> wellness;

    bool operator==(const CompanionPacket&) const = default;
};

inline constexpr qsizetype kMaxPacketBytes = 2'000'000;
inline constexpr const char* kInvalidPacket = "Choose a valid PLOMVEX companion export.";
inline constexpr const char* kNoWellnessInPacket = "Choose a wellness log exported by the iPhone app.";
inline constexpr const char* kWorkSummaryExported = "Work summary exported.";
inline constexpr const char* kWellnessImported = "Wellness log imported.";
inline constexpr const char* kWorkSummaryFileName = "PLOMVEX-Work.json";

bool isValidPacket(const CompanionPacket& packet);
Outcome<QByteArray> encodeCompanionPacket(const CompanionPacket& packet);
// Refuses more than kMaxPacketBytes before decoding; a decoding error says what is wrong
// with the data, a packet outside the limits is kInvalidPacket.
Outcome<CompanionPacket> parseCompanionPacket(const QByteArray& bytes);

// The work summary of the Tracker: the 30 days ending today, oldest first.
CompanionWorkDay companionWorkDay(const Tracker& tracker, const DateInterval& day);
CompanionPacket workSummaryPacket(const Tracker& tracker);

// The phone page's file actions; each returns the status text the page shows.
QString exportWorkSummary(const Tracker& tracker, const QString& path);
QString importWellnessLog(Tracker& tracker, const QString& path);
// The import in its two halves, so the file is read away from the main thread: the
// wellness entries of a log file, or the status text that refuses it (any thread) ...
Outcome<std::vector<WellnessEntry>> readWellnessLog(const QString& path);
// ... and their merge into the record, with the status text (the Tracker's thread).
QString mergeWellnessLog(Tracker& tracker, const std::vector<WellnessEntry>& incoming);

// The bytes of a regular file of at most `limit` bytes; `tooLarge` when it is longer.
// The open never waits and anything but a regular file is refused (kNotARegularFile).
// The size the file reports is checked first and never more than `limit` + 1 bytes are read.
struct BoundedRead {
    QByteArray bytes;
    bool tooLarge = false;
};
Outcome<BoundedRead> readBoundedFile(const QString& path, qsizetype limit);

} // namespace plomvex

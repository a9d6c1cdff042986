#pragma once

#include "engine/activity_snapshot.h"
#include "engine/presence.h"
#include "model/tracking_data.h"
#include "platform/service_sources.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

// The age of the last signal of a kind: "12s ago", "3m ago", "1h 5m ago", or
// "No recent signal" for a day or more, a negative or a non-finite age.
QString recentSignalText(double age);

// One line of the live activity table.
struct ActivityRow {
    QString label;
    QString value;
    // A line under the row: which desktop service the signal comes from, or why this
    // desktop does not give it. Empty for none.
    QString source = {};

    bool operator==(const ActivityRow&) const = default;
};

// Every label the table can show, in its order.
const std::vector<QString>& activityRowLabels();

// What the activity table is computed from: the Tracker's published state.
struct ActivityDetailsInputs {
    QString evidenceStatus;
    bool likelyWorking = false;   // the inferred state is "likely working"
    std::optional<WorkItem> scheduledItem;
    std::optional<ActivitySnapshot> snapshot;
    std::optional<QString> previousWorkApp; // of the recent external sample
    bool locationEnabled = false;
    Presence presence = Presence::disabled;
    std::optional<Engagement> session; // the active session's engagement (empty when it has none)
    Engagement pending;
    bool activityEnabled = true;
    bool expanded = false;
    QLocale locale;
    // Which desktop service serves each signal; empty when nothing was decided.
    ServiceSources sources = {};
};
ActivityDetailsInputs activityDetailsInputs(const Tracker& tracker, bool expanded);

struct ActivityDetailsContent {
    QString heading;
    bool emberHeading = false;
    std::vector<ActivityRow> rows;
    // Services this desktop does not give whose rows are not shown, or that have no row
    // (screen checks, the hot key), one line each; only on the expanded table.
    QStringList unavailable;

    bool operator==(const ActivityDetailsContent&) const = default;
};
ActivityDetailsContent activityDetailsContent(const ActivityDetailsInputs& in);

// The session's figures with the pending engagement folded in: times added, counts added
// field by field when the pending side has any.
Engagement combinedEngagement(const Engagement& session, const Engagement& pending);

// The activity page's own cards: the switches, the school location controls.
struct ActivityPageContent {
    bool activityOn = true;
    bool offersConfirm = false;   // "Confirm I’m working" with the quiet-work menu
    bool locationOn = false;
    QString presence;
    QString locationCaption;
    bool setHereEnabled = false;
    bool offersClear = false;
    // What to do when the location service cannot be reached or refuses this program.
    std::optional<QString> locationHelp;

    bool operator==(const ActivityPageContent&) const = default;
};
ActivityPageContent activityPageContent(const TrackingData& data, bool itemActive, Presence presence);

// A coordinate as typed: the whole text must be one number in the C locale (an optional
// sign, a period as the decimal point, an optional exponent, or a form of infinity or
// not-a-number); no blanks, no decimal comma. Anything else is not-a-number.
double parseCoordinate(const QString& text);

// "Save coordinates" is offered only while both fields hold text.
bool canSaveCoordinates(const QString& latitude, const QString& longitude);

} // namespace plomvex

#pragma once

#include "model/tracking_data.h"
#include "pages/goal_fields.h"

#include <QLocale>
#include <QString>

namespace plomvex {

class Tracker;

inline constexpr char kSchoolCoordinatesRefusal[] = "Enter both school coordinates or leave both blank.";

// The first-run set-up's fields.
struct SetupDraft {
    bool createGoal = true;
    GoalFieldsDraft fields;  // from the first stored goal, else a new goal's rows
    QString latitude;        // never prefilled
    QString longitude;
    bool checkIns = true;    // the stored choice; on when nothing is stored
};

SetupDraft setupDraft(const TrackingData& data, const QLocale& locale);

// The school coordinates when both are given and in range; nothing when both are
// blank; an error when only one is given or either does not read as a coordinate.
struct SchoolCoordinates {
    bool entered = false;
    bool valid = true;
    double latitude = 0;
    double longitude = 0;
};
SchoolCoordinates schoolCoordinates(const QString& latitude, const QString& longitude, const QLocale& locale);

// "Finish setup": stores the goal (replacing the stored goal of the same scope, keeping its
// id and rule), the school site, the check-in choice and the set-up mark, each step only
// when the one before succeeded. A failure left by another page does not stop it. True
// when everything was stored and the sheet may close; otherwise `failure` says why.
bool finishSetup(Tracker& tracker, const SetupDraft& draft);

// The postpone button: only marks the data set up; the sheet closes whatever happens.
void postponeSetup(Tracker& tracker);

} // namespace plomvex

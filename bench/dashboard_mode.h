#pragma once

#include <QStringList>

// Lives with the dashboard on a five-year history as a user would: opens the session
// log, keeps it shown for a minute of ticks with a session running, clicks now and
// then, and checks that the work menu stays open across the Tracker's changes.
int dashboardMode(const QStringList& args);

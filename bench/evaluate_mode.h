#pragma once

#include <QStringList>

// Times one evaluation of the Tracker with an active session on a five-year history.
int evaluateMode(const QStringList& args);

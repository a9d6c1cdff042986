#pragma once

#include <QStringList>

// What one automatic screen check costs the program on the X display, per check: the
// editor fixture shown as a window, read through the program's own capture, blank test
// and recognition (with its memory of the window), first unchanged, then with a line
// typed before each check. Prints the process's CPU per check (all its threads).
// Needs QT_QPA_PLATFORM=xcb and a display. Options: --runs N (checks of each kind).
int screenCheckMode(const QStringList& args);

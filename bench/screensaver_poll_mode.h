#pragma once

#include <QStringList>

// Measures the screen saver's idle-time poll (a D-Bus call every 2 s, KDE Plasma's input
// ages without an idle protocol) against the screen saver on the session bus: the process's
// CPU over a spell with the event loop idle, then over an equal spell with the poll running.
// Options: --seconds N (each spell; 60 by default).
int screenSaverPollMode(const QStringList& args);

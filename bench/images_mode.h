#pragma once

#include <QStringList>

// Reads picture files through the program's own paths, as a wallpaper import and as a
// capture card: the given files, else each costly or unfit file the tests make. Prints
// per file and use the verdict or reason, the wall time, how far this process's resident
// memory rose meanwhile (its peak over what it held before) and the reader's peak.
int imagesMode(const QStringList& args);

// Opens a Captures page's worth of cards: reads `--cards N` (30) screenshots as the page
// does (two readers side by side, each covering a card) and prints the wall time of the
// whole page, `--runs N` times.
int capturesMode(const QStringList& args);

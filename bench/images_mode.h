#pragma once

#include <QStringList>

// Reads each costly or unfit picture file the tests make, as a wallpaper import and as a
// capture card, and reports the time each took to be refused and how far the process's
// resident memory rose meanwhile (its peak over what it held before).
int imagesMode(const QStringList& args);

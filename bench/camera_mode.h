#pragma once

#include <QStringList>

// Times one camera frame analysis (faces, then pages and hands with the luma grid) of a
// drawn 640 x 480 desk scene on one thread, as CPU time of that thread.
// Options: --runs N, --keep FOLDER (writes the drawn pictures there).
int cameraMode(const QStringList& args);

#pragma once

#include <QStringList>

// Times the screen checks' text recognition on each rendered window fixture on one
// thread, counts the words it finds against the fixture's own text, and compares both
// with the tesseract command's default settings on the same image.
// Options: --fixture NAME, --runs N, --keep FOLDER (keeps the fixture images).
int ocrMode(const QStringList& args);

// Shows one rendered window fixture as a real window, for measuring the running program
// with that window in front; --type-every N adds a typed line to the editor every N seconds.
// Runs until closed. Options: --fixture NAME (required), --type-every N.
int windowMode(const QStringList& args);

#pragma once

#include <QStringList>

// Times the screen checks' text recognition on each rendered window fixture on one
// thread, counts the words it finds against the fixture's own text, and compares both
// with the tesseract command's default settings on the same image.
// Options: --fixture NAME, --runs N, --keep FOLDER (keeps the fixture images).
int ocrMode(const QStringList& args);

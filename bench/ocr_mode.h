#pragma once

#include <QStringList>

// Times the screen checks' text recognition on a rendered editor window and
// compares it with the tesseract command on the same image.
int ocrMode(const QStringList& args);

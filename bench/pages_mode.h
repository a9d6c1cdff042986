#pragma once

#include <QStringList>

// Opens every dashboard page on a five-year history as a user does: through the
// navigation popover (Settings through its button), with page motion on, in the window
// the program builds, each page then shown for a while with a session running. Prints
// per page the time from the click until the event loop answers again after the page's
// first paint, the worst stall while it faded in and settled, the CPU while it was shown,
// and the resident memory after it.
int pagesMode(const QStringList& args);

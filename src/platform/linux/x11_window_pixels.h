#pragma once

namespace plomvex {

// Call before the application object is made. Has Qt's X11 windows send their repainted
// pixels to the X server over the display connection rather than through shared memory,
// unless QT_XCB_NO_MITSHM is set already (then the user's choice stands).
//
// With shared memory, a repaint of any region that was shown before first waits for a
// round trip to the X server (so the server is done reading the old pixels), and the
// answer reaches the painting thread through Qt's event reader: two more wakes for every
// repaint. What runs while nobody uses the program is just such repaints of a few small
// regions, over and over: the resting pet's frames three times a second, the floating and
// status clocks every second. Sending those few kilobytes costs less than the round trip.
// Only a whole window repainted at once (a dashboard page opening) takes longer to send.
void sendWindowPixelsOverConnection();

} // namespace plomvex

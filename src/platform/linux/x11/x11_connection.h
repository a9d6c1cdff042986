#pragma once

// Xlib's display type without Xlib's macros, which clash with Qt's headers.
struct _XDisplay;

namespace plomvex {

// Opens $DISPLAY (null when unset or refused); a lost connection does not end the process.
_XDisplay* openX11Display();

} // namespace plomvex

#pragma once

#include <memory>

// Xlib's display type, declared without Xlib's macros (Bool, Status, None) that
// clash with Qt's headers; Xlib itself is included by the .cpp files only, after Qt.
struct _XDisplay;

namespace plomvex::x11 {

struct DisplayCloser {
    void operator()(_XDisplay* display) const;
};
// An Xlib connection closed on destruction.
using DisplayConnection = std::unique_ptr<_XDisplay, DisplayCloser>;

// Opens a connection to $DISPLAY (none when unset or refused). Installs an error
// handler that records X errors instead of ending the process.
DisplayConnection openDisplay();

} // namespace plomvex::x11

#pragma once

#include <sys/types.h>

namespace plomvex::test {

// Starts another program with an editor window in front: a child process that maps a
// window of class "kate", sets its process id on it and makes the root window's
// client list and active window name it (the virtual display has no window manager).
// Returns the child's process id, or -1.
pid_t startX11EditorProcess();

// Ends the child started above.
void stopX11EditorProcess(pid_t child);

} // namespace plomvex::test

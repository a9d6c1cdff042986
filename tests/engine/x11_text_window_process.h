#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace plomvex::test {

// Starts another program showing lines of large text: a child process that maps an
// 800 x 300 window of class "plainviewer" with the given title, sets its process id on
// it and makes the root window's client list and active window name it (the virtual
// display has no window manager). Returns the child's process id, or -1.
pid_t startX11TextWindowProcess(const std::string& title, const std::vector<std::string>& lines);

} // namespace plomvex::test

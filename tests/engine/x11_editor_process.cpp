#include "x11_editor_process.h"

#include "x11_window_process.h"

namespace plomvex::test {

pid_t startX11EditorProcess()
{
    return startX11WindowProcess(X11WindowLook{.x = 10, .y = 10, .width = 300, .height = 200, .windowClass = "kate"});
}

void stopX11EditorProcess(pid_t child)
{
    stopX11WindowProcess(child);
}

} // namespace plomvex::test

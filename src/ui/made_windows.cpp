#include "ui/made_windows.h"

#include <utility>

namespace plomvex {

namespace {

MadeWindowWatcher& watcher()
{
    static MadeWindowWatcher watching;
    return watching;
}

} // namespace

MadeWindowWatcher watchMadeWindows(MadeWindowWatcher watcher)
{
    return std::exchange(plomvex::watcher(), std::move(watcher));
}

void tellWindowMade(QWidget* window, MadeWindow kind)
{
    if (watcher())
        watcher()(window, kind);
}

} // namespace plomvex

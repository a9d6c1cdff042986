#pragma once

#include <functional>

class QWidget;

namespace plomvex {

// What kind of window of the program's own was made.
enum class MadeWindow {
    panel, // an always-on-top panel
    sheet, // a sheet or confirmation over a window, the About box
};

// Every panel and sheet the program makes is told here as it is made, so a test walks
// what the program makes rather than a list kept beside it. The program itself sets no
// watcher.
using MadeWindowWatcher = std::function<void(QWidget* window, MadeWindow kind)>;
// Sets the one watcher (an empty one: none) and answers the one it replaces.
MadeWindowWatcher watchMadeWindows(MadeWindowWatcher watcher);
void tellWindowMade(QWidget* window, MadeWindow kind);

} // namespace plomvex

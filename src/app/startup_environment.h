#pragma once

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace plomvex {

// Settings of the environment this program makes for its own start, for the toolkit to read
// when the application object is made. A process the program starts (a file manager, the
// music player, whatever those start in turn) inherits the environment as it is then, so
// once the application object is made `restore` puts each variable back as it was: a child
// gets the user's environment, not this program's choices.
class StartupEnvironment {
public:
    void set(const char* name, const QByteArray& value);
    // Puts back every variable set here (removed again when it was not set before).
    void restore();

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> before_;
};

// The floating panels place themselves, which Wayland does not allow: where XWayland runs
// beside the compositor and the user chose no platform, the program prefers it.
void preferXWaylandForPanels(StartupEnvironment& environment);

} // namespace plomvex

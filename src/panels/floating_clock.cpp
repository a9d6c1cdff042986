#include "panels/floating_clock.h"

#include "panels/panel_window.h"

namespace plomvex {

FloatingClock::FloatingClock(Tracker& tracker, std::function<void()> openDashboard, PanelWindows* windows,
                             QObject* parent)
    : QObject(parent), tracker_(tracker), openDashboard_(std::move(openDashboard))
{
    panel_ = new PanelWindow({QStringLiteral("PLOMVEX companion"), {248, 62}, 13, true}, windows);
    petWindow_ = new PanelWindow({QStringLiteral("PLOMVEX desktop pet"), {106, 101}, 0, false}, windows);
    toolbarWindow_ = new PanelWindow({QStringLiteral("PLOMVEX pet toolbar"), {116, 36}, 18, false}, windows);
    quickWindow_ = new PanelWindow({QStringLiteral("PLOMVEX pet quick controls"), {540, 286}, 13, false}, windows);
}

FloatingClock::~FloatingClock()
{
    for (PanelWindow* window : {panel_, petWindow_, toolbarWindow_, quickWindow_})
        delete window;
}

void FloatingClock::refresh() {}

} // namespace plomvex

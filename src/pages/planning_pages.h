#pragma once

namespace plomvex {

class DashboardWindow;

// Puts the planning pages into the window's page switch: goals, the schedule with its
// day results, and the first-run set-up sheet.
void installPlanningPages(DashboardWindow& window);

} // namespace plomvex

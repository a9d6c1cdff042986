#pragma once

namespace plomvex {

class DashboardWindow;

// Puts the record pages into the window's page switch: session log, work times (page
// and analytics block), work items with its editor, meeting notes and settings.
void installRecordPages(DashboardWindow& window);

} // namespace plomvex

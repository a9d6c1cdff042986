#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace plomvex::Dashboard {

// The fourteen pages of the dashboard window, in listing order. The title is also
// the stored value.
enum class Page {
    home,
    dashboard,
    analytics,
    notes,
    reminders,
    times,
    goals,
    work,
    schedule,
    activity,
    captures,
    settings,
    sessions,
    companion,
};

QString title(Page page);
QString symbol(Page page);
// Exactly a title, letter for letter; none for any other text.
std::optional<Page> pageFromTitle(const QString& title);
std::array<Page, 14> allPages();

// The navigation list: the upper group, then (after a divider) the lower group.
// Settings has no row.
std::vector<Page> navigationUpperPages();
std::vector<Page> navigationLowerPages();

} // namespace plomvex::Dashboard

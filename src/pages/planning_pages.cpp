#include "pages/planning_pages.h"

#include "dashboard/dashboard_window.h"
#include "pages/goals_page.h"
#include "pages/schedule_page.h"
#include "pages/setup_view.h"

namespace plomvex {

void installPlanningPages(DashboardWindow& window)
{
    using Dashboard::Page;
    window.setPageView(Page::goals, makeGoalsPage);
    window.setPageView(Page::schedule, makeSchedulePage);
    window.setSetupView(makeSetupView);
}

} // namespace plomvex

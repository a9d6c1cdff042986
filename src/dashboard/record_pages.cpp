#include "dashboard/record_pages.h"

#include "dashboard/dashboard_window.h"
#include "dashboard/meeting_notes_page.h"
#include "dashboard/session_log_page.h"
#include "dashboard/work_item_editor.h"
#include "dashboard/work_items_page.h"
#include "dashboard/work_settings_page.h"
#include "dashboard/work_times_view.h"

namespace plomvex {

void installRecordPages(DashboardWindow& window)
{
    using Dashboard::Page;
    window.setPageView(Page::sessions, makeSessionLogPage);
    window.setPageView(Page::times, makeWorkTimesPage);
    window.setWorkTimesView(makeWorkTimesView);
    window.setPageView(Page::work, makeWorkItemsPage);
    window.setEditor(makeWorkItemEditor);
    window.setPageView(Page::notes, makeMeetingNotesPage);
    window.setPageView(Page::settings, makeWorkSettingsPage);
}

} // namespace plomvex

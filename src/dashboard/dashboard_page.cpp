#include "dashboard/dashboard_page.h"

namespace plomvex::Dashboard {

namespace {

struct PageEntry {
    Page page;
    const char* title;
    const char* symbol;
};

constexpr std::array<PageEntry, 14> kPages{{
    {Page::home, "Home", "house"},
    {Page::dashboard, "Dashboard", "rectangle.grid.2x2"},
    {Page::analytics, "Analytics", "chart.bar.xaxis"},
    {Page::notes, "Meeting notes", "note.text"},
    {Page::reminders, "Reminders", "bell"},
    {Page::times, "Work times", "timer"},
    {Page::goals, "Goals", "target"},
    {Page::work, "Work items", "square.stack"},
    {Page::schedule, "Schedule", "calendar"},
    {Page::activity, "Activity", "waveform.path.ecg"},
    {Page::captures, "Captures", "photo.on.rectangle"},
    {Page::settings, "Settings", "slider.horizontal.3"},
    {Page::sessions, "Session log", "clock.arrow.circlepath"},
    {Page::companion, "iPhone", "iphone"},
}};

const PageEntry& entry(Page page)
{
    return kPages[static_cast<std::size_t>(page)];
}

} // namespace

QString title(Page page)
{
    return QString::fromUtf8(entry(page).title);
}

QString symbol(Page page)
{
    return QString::fromLatin1(entry(page).symbol);
}

std::optional<Page> pageFromTitle(const QString& text)
{
    for (const PageEntry& candidate : kPages) {
        if (text == QString::fromUtf8(candidate.title))
            return candidate.page;
    }
    return std::nullopt;
}

std::array<Page, 14> allPages()
{
    std::array<Page, 14> pages{};
    for (std::size_t i = 0; i < kPages.size(); ++i)
        pages[i] = kPages[i].page;
    return pages;
}

std::vector<Page> navigationUpperPages()
{
    return {Page::home, Page::dashboard, Page::analytics, Page::sessions, Page::reminders, Page::notes,
            Page::companion};
}

std::vector<Page> navigationLowerPages()
{
    return {Page::schedule, Page::times, Page::work, Page::activity, Page::captures, Page::goals};
}

} // namespace plomvex::Dashboard

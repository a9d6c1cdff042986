#pragma once

#include "dashboard/every_page_window.h"
#include "dashboard/meeting_notes_page.h"
#include "engine/tracker.h"
#include "home/home_settings_view.h"
#include "pages/goals_page.h"
#include "pages/schedule_page.h"
#include "ui/made_windows.h"
#include "ui/sheets.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace plomvex::test {

// What names a sheet in the walks: its title, else its object name (an editor sheet has no
// title of its own).
inline QString sheetKey(const QWidget* sheet)
{
    return sheet->windowTitle().isEmpty() ? sheet->objectName() : sheet->windowTitle();
}

// What the sheets are about: each needs its subject in the record (the goal with an e-mail
// rule, the block and the meeting note stored; the wallpaper need not be).
struct SheetSubjects {
    WeeklyGoal goal;
    WorkBlock block;
    MeetingNote note;
    Wallpaper wallpaper {QStringLiteral("imported:walk"), QStringLiteral("Beach at dusk"), QString(), true};
    ReminderDraft draft;
};

// One sheet as the user meets it: its name, the key of the sheet it opens, what opens it,
// and how many stops Tab reaches in it at least.
struct SheetOpener {
    std::string name;
    QString key;
    std::function<void()> open;
    int leastStops = 2;
};

// Every sheet and confirmation the program opens over the dashboard, and the About box.
// The sheet walks (keyboard, Tab order and ring, Return, long names) walk these; the walk
// that presses every control checks that every sheet the program made is one of them.
// The page of `pages` shown, settled, as the user opened it.
template <typename Page>
Page* shownPage(EveryPageWindow& pages, Dashboard::Page shown)
{
    pages.window.showPage(shown);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    return pages.window.findChild<Page*>();
}

inline std::vector<SheetOpener> everySheet(EveryPageWindow& pages, Tracker& tracker, const SheetSubjects& subjects)
{
    EveryPageWindow* in = &pages;
    const auto goals = [in] { return shownPage<GoalsPage>(*in, Dashboard::Page::goals); };
    const auto schedule = [in] { return shownPage<SchedulePage>(*in, Dashboard::Page::schedule); };
    const auto notes = [in] { return shownPage<MeetingNotesPage>(*in, Dashboard::Page::notes); };
    return {
        {"work item editor", QStringLiteral("workItemEditorSheet"), [&tracker] { tracker.setCreateWork(true); }},
        {"set-up", QStringLiteral("Set up PLOMVEX"), [&tracker] { tracker.setShowSetup(true); }},
        {"reminder composer", QStringLiteral("reminderComposerSheet"),
         [&tracker, draft = subjects.draft] { tracker.setReminderDraft(draft); }},
        {"meeting note editor", QStringLiteral("Meeting note"), [notes, note = subjects.note] { notes()->openNote(note); }},
        {"meeting-note removal", QStringLiteral("Delete this meeting note?"),
         [notes, note = subjects.note] { notes()->askToDelete(note); }},
        {"goal editor", QStringLiteral("goalEditorSheet"), [goals, goal = subjects.goal] { goals()->openEditor(goal); }},
        {"e-mail preview", QStringLiteral("emailPreviewSheet"), [goals, goal = subjects.goal] { goals()->openPreview(goal); }},
        {"goal removal", QStringLiteral("Remove this goal?"), [goals, goal = subjects.goal] { goals()->askRemoval(goal); }},
        {"block editor", QStringLiteral("blockEditorSheet"), [schedule, block = subjects.block] { schedule()->openEditor(block); }},
        {"block removal", QStringLiteral("Remove this scheduled block?"),
         [schedule, block = subjects.block] { schedule()->askRemoval(block); }},
        {"wallpaper removal", QStringLiteral("Remove this image from PLOMVEX?"),
         [in, wallpaper = subjects.wallpaper] {
             shownPage<HomeSettingsView>(*in, Dashboard::Page::settings)->confirmRemoval(wallpaper);
         }},
        {"About box", QStringLiteral("About PLOMVEX"), [in] { openAboutBox(&in->window); }, 1},
    };
}

// The keys of the sheets `everySheet` opens, kept here so a walk that has no dashboard of
// its own to open them can tell a sheet it found from one walked.
inline const QStringList kWalkedSheets = {
    QStringLiteral("workItemEditorSheet"),
    QStringLiteral("Set up PLOMVEX"),
    QStringLiteral("reminderComposerSheet"),
    QStringLiteral("Meeting note"),
    QStringLiteral("Delete this meeting note?"),
    QStringLiteral("goalEditorSheet"),
    QStringLiteral("emailPreviewSheet"),
    QStringLiteral("Remove this goal?"),
    QStringLiteral("blockEditorSheet"),
    QStringLiteral("Remove this scheduled block?"),
    QStringLiteral("Remove this image from PLOMVEX?"),
    QStringLiteral("About PLOMVEX"),
};

// The keys of the sheets the program makes and shows while it lives, as it makes them.
class MadeSheets : public QObject {
public:
    MadeSheets()
    {
        before_ = watchMadeWindows([this](QWidget* window, MadeWindow kind) {
            if (kind == MadeWindow::sheet)
                window->installEventFilter(this);
        });
    }
    ~MadeSheets() override { watchMadeWindows(before_); }

    const QStringList& shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const QString key = sheetKey(static_cast<QWidget*>(watched));
            if (!shown_.contains(key))
                shown_ << key;
        }
        return false;
    }

private:
    MadeWindowWatcher before_;
    QStringList shown_;
};

} // namespace plomvex::test

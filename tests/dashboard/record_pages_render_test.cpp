// Renders the record pages to PNGs at the window's size, for looking at them. Writes
// only when PLOMVEX_RENDER_DIR names a folder.
#include "ui/meeting_notes_content.h"
#include "dashboard/meeting_notes_page.h"
#include "dashboard/record_pages.h"
#include "page_render_fixture.h"

namespace plomvex {
namespace {

using Dashboard::Page;

class RecordPagesRender : public test::PageRenderTest {};

void addFixture(Tracker& tracker, Date now)
{
    const WorkItem essay {QUuid::createUuid(), "History essay", WorkGroup::school, QStringLiteral("Treaty, Versailles")};
    const WorkItem deck {QUuid::createUuid(), "Quarterly deck", WorkGroup::quarnel, QStringLiteral("deck, Q3 plan")};
    const WorkItem review {QUuid::createUuid(), "Code review", WorkGroup::quarnel, std::nullopt};
    const WorkItem reading {QUuid::createUuid(), "Reading list", std::nullopt, std::nullopt};
    tracker.update([&](TrackingData& data) {
        data.items = {essay, deck, review, reading};
        const WorkItem* order[] = {&essay, &deck, &reading, &review};
        for (int day = 6; day >= 1; --day) { // stored oldest first, as sessions close
            Session session = test::session(*order[day % 4], now - day * 86400 - 3 * 3600);
            session.end = session.start + (day * 25 + 20) * 60;
            session.endReason = day % 2 ? EndReason::stopped : EndReason::takingBreak;
            session.evidenceSpans = std::vector<EvidenceSpan> {
                {EvidenceLevel::confirmed, session.start, session.start + 600},
                {EvidenceLevel::inferred, session.start + 900, session.start + 1500},
            };
            if (day == 3)
                session.inactivityFailureAt = session.start + 1200;
            data.completed.push_back(session);
        }
        MeetingNote standup;
        standup.id = QUuid::createUuid();
        standup.createdAt = now - 7200;
        standup.updatedAt = now - 3600;
        standup.title = QStringLiteral("Weekly planning");
        standup.body = QStringLiteral("Decisions: ship the deck on Friday.\nFollow-up: ask about the budget.");
        standup.workItemID = deck.id;
        MeetingNote plain = standup;
        plain.id = QUuid::createUuid();
        plain.updatedAt = now - 86400;
        plain.title = QStringLiteral("Advisor meeting");
        plain.body.clear();
        plain.workItemID.reset();
        data.meetingNotes = std::vector<MeetingNote> {plain, standup};
    });
    tracker.startWork(deck.id, now - 47 * 60, false);
}

TEST_F(RecordPagesRender, EveryRecordPage)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    addFixture(*tracker, clock.now());
    tracker->setNow(clock.now());
    DashboardWindow window(*tracker);
    installRecordPages(window);
    savePages(window, {Page::sessions, Page::times, Page::work, Page::notes, Page::settings}, QStringLiteral("record-"));

    // The two sheets.
    tracker->setNewWorkGroup(WorkGroup::school);
    tracker->setCreateWork(true);
    QApplication::processEvents();
    ASSERT_NE(window.editorSheet(), nullptr);
    save(*window.editorSheet(), QStringLiteral("record-work-editor"));
    // With the failure line under the hint.
    tracker->setFailure(QStringLiteral("PLOMVEX couldn’t save your change. The disk is full."));
    QApplication::processEvents();
    save(*window.editorSheet(), QStringLiteral("record-work-editor-failure"));
    tracker->clearFailure();
    window.editorSheet()->reject();
    QApplication::processEvents();
    window.showPage(Page::notes);
    QApplication::processEvents();
    auto* notes = window.findChild<MeetingNotesPage*>();
    ASSERT_NE(notes, nullptr);
    notes->openNote(sortedMeetingNotes(tracker->data()).at(0));
    QApplication::processEvents();
    save(*notes->editor(), QStringLiteral("record-meeting-editor"));
}

} // namespace
} // namespace plomvex

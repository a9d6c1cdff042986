// Renders the record pages to PNGs at the window's size, for looking at them. Writes
// only when PLOMVEX_RENDER_DIR names a folder.
#include "dashboard/dashboard_window.h"
#include "dashboard/meeting_notes_content.h"
#include "dashboard/meeting_notes_page.h"
#include "dashboard/record_pages.h"
#include "engine/tracker_fixture.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

namespace plomvex {
namespace {

using Dashboard::Page;

class RecordPagesRender : public test::TrackerTest {};

void addFixture(Tracker& tracker, Date now)
{
    const WorkItem essay {QUuid::createUuid(), "History essay", WorkGroup::school, QStringLiteral("Treaty, Versailles")};
    const WorkItem deck {QUuid::createUuid(), "Quarterly deck", WorkGroup::quarnel, QStringLiteral("deck, Q3 plan")};
    const WorkItem review {QUuid::createUuid(), "Code review", WorkGroup::quarnel, std::nullopt};
    const WorkItem reading {QUuid::createUuid(), "Reading list", std::nullopt, std::nullopt};
    tracker.update([&](TrackingData& data) {
        data.items = {essay, deck, review, reading};
        const WorkItem* order[] = {&essay, &deck, &reading, &review};
        for (int day = 1; day <= 6; ++day) {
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
    const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file("settings"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication::setStyle(QStringLiteral("Fusion"));

    std::unique_ptr<Tracker> tracker = makeTracker();
    addFixture(*tracker, clock.now());
    tracker->setNow(clock.now());
    DashboardWindow window(*tracker);
    installRecordPages(window);
    window.setReduceMotion(true);
    window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
    window.show();
    for (Page page : {Page::sessions, Page::times, Page::work, Page::notes, Page::settings}) {
        window.showPage(page);
        QApplication::processEvents();
        QApplication::processEvents();
        const QString name = QStringLiteral("record-") + Dashboard::title(page).toLower().replace(' ', '-');
        const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }

    // The two sheets.
    window.requestNewWork(WorkGroup::school);
    QApplication::processEvents();
    ASSERT_NE(window.editorSheet(), nullptr);
    EXPECT_TRUE(window.editorSheet()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("record-work-editor.png"))));
    window.editorSheet()->reject();
    QApplication::processEvents();
    window.showPage(Page::notes);
    QApplication::processEvents();
    auto* notes = window.findChild<MeetingNotesPage*>();
    ASSERT_NE(notes, nullptr);
    notes->openNote(sortedMeetingNotes(tracker->data()).at(0));
    QApplication::processEvents();
    EXPECT_TRUE(notes->editor()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("record-meeting-editor.png"))));
}

} // namespace
} // namespace plomvex

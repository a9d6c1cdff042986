#include "dashboard/meeting_notes_page.h"

#include "work_items_tracker_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace plomvex {
namespace {

class MeetingNotesWidget : public test::RecordPagesTest {
protected:
    QPushButton* button(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    bool showsLabel(QWidget* in, const QString& text)
    {
        for (auto* label : in->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }
    static void type(QWidget* target, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
};

TEST_F(MeetingNotesWidget, NewNoteWithTheActiveItemSavesOnceOnReturnAndListsFirst)
{
    const WorkItem job = addItem(QStringLiteral("Job"), WorkGroup::quarnel);
    tracker().startWork(job.id, kNow, false);
    MeetingNotesPage page(tracker());
    page.show();
    EXPECT_TRUE(showsLabel(&page, QStringLiteral("No meeting notes yet")));

    button(&page, QStringLiteral("New note"))->click();
    MeetingEditor* editor = page.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QComboBox*>()->currentText(), QStringLiteral("Work · Job"));
    auto* save = button(editor, QStringLiteral("Save note"));
    EXPECT_FALSE(save->isEnabled());

    auto* title = editor->findChild<QLineEdit*>(QStringLiteral("noteTitle"));
    type(title, QStringLiteral("Standup"));
    EXPECT_TRUE(save->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(title, &enter);
    ASSERT_TRUE(tracker().data().meetingNotes.has_value());
    ASSERT_EQ(tracker().data().meetingNotes->size(), 1u);
    EXPECT_EQ(tracker().data().meetingNotes->at(0).workItemID, job.id);
    QApplication::processEvents();
    EXPECT_TRUE(showsLabel(&page, QStringLiteral("Standup")));
    EXPECT_FALSE(showsLabel(&page, QStringLiteral("No meeting notes yet")));
}

TEST_F(MeetingNotesWidget, CancellingStoresNothingAndDeletingTheOnlyNoteBringsBackTheEmptyCard)
{
    MeetingNotesPage page(tracker());
    page.show();
    page.newNote();
    type(page.editor()->findChild<QLineEdit*>(QStringLiteral("noteTitle")), QStringLiteral("Draft"));
    button(page.editor(), QStringLiteral("Cancel"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(tracker().data().meetingNotes.has_value());

    MeetingNote stored;
    stored.id = QUuid::createUuid();
    stored.title = QStringLiteral("Retro");
    seed([&](TrackingData& data) { data.meetingNotes = std::vector<MeetingNote> {stored}; });
    QApplication::processEvents();
    page.askToDelete(stored);
    ASSERT_NE(page.deleteConfirmation(), nullptr);
    EXPECT_EQ(page.deleteConfirmation()->informativeText(), QStringLiteral("Retro"));
    // Return and Escape cancel; deleting takes the click.
    QPushButton* remove = button(page.deleteConfirmation(), QStringLiteral("Delete note"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isDefault());
    EXPECT_FALSE(remove->autoDefault());
    EXPECT_EQ(page.deleteConfirmation()->defaultButton(), button(page.deleteConfirmation(), QStringLiteral("Cancel")));
    EXPECT_EQ(page.deleteConfirmation()->escapeButton(), button(page.deleteConfirmation(), QStringLiteral("Cancel")));
    remove->click();
    QApplication::processEvents();
    ASSERT_TRUE(tracker().data().meetingNotes.has_value());
    EXPECT_TRUE(tracker().data().meetingNotes->empty());
    EXPECT_TRUE(showsLabel(&page, QStringLiteral("No meeting notes yet")));
}

TEST_F(MeetingNotesWidget, ARefusedSaveKeepsTheEditorOpenWithTheMessage)
{
    MeetingNotesPage page(tracker());
    page.show();
    page.newNote();
    MeetingEditor* editor = page.editor();
    type(editor->findChild<QLineEdit*>(QStringLiteral("noteTitle")), QStringLiteral("Plan"));
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    button(editor, QStringLiteral("Save note"))->click();
    EXPECT_TRUE(editor->isVisible());
    auto* failure = editor->findChild<QLabel*>(QStringLiteral("editorFailure"));
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().startsWith(QString::fromUtf8(kSaveFailurePrefix)));
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("noteTitle"))->text(), QStringLiteral("Plan"));
}

} // namespace
} // namespace plomvex

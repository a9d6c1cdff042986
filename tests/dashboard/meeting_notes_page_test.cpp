#include "dashboard/meeting_notes_page.h"

#include "model_signals.h"
#include "work_items_tracker_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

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
            if (label->text() == text && label->isVisibleTo(in))
                return true;
        return false;
    }
    // The page at a window's size, shown and laid out.
    std::unique_ptr<MeetingNotesPage> shownPage()
    {
        auto page = std::make_unique<MeetingNotesPage>(tracker());
        page->resize(900, 700);
        page->show();
        QApplication::processEvents();
        return page;
    }
    // Whether the list shows a note with this title.
    static bool showsNote(const MeetingNotesPage& page, const QString& title)
    {
        if (!page.list()->isVisibleTo(&page))
            return false;
        for (int i = 0; i < page.model()->rowCount(); ++i)
            if (page.model()->data(page.model()->index(i)).toString() == title)
                return true;
        return false;
    }
    // `count` notes, stored latest first, "Note 0" the latest; every third has a body.
    void seedNotes(int count)
    {
        seed([&](TrackingData& data) {
            std::vector<MeetingNote> notes;
            for (int i = 0; i < count; ++i) {
                MeetingNote note;
                note.id = QUuid::createUuid();
                note.createdAt = note.updatedAt = kNow - (i + 1) * 60;
                note.title = QStringLiteral("Note %1").arg(i);
                if (i % 3 == 0)
                    note.body = QStringLiteral("Decisions\nFollow-ups");
                notes.push_back(note);
            }
            data.meetingNotes = std::move(notes);
        });
    }
    static void click(QWidget* viewport, const QPoint& at)
    {
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }
    // Sheets and menus close into a deferred delete.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    EXPECT_TRUE(showsNote(page, QStringLiteral("Standup")));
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
    EXPECT_TRUE(showsNote(page, QStringLiteral("Retro")));
    EXPECT_FALSE(showsLabel(&page, QStringLiteral("No meeting notes yet")));
    page.askToDelete(stored);
    ASSERT_NE(page.deleteConfirmation(), nullptr);
    EXPECT_TRUE(showsLabel(page.deleteConfirmation(), QStringLiteral("Retro")));
    // Return and Escape cancel (the focus is on Cancel, and no button is the default);
    // deleting takes the click.
    QPushButton* remove = button(page.deleteConfirmation(), QStringLiteral("Delete note"));
    ASSERT_NE(remove, nullptr);
    for (QPushButton* shown : page.deleteConfirmation()->findChildren<QPushButton*>()) {
        EXPECT_FALSE(shown->isDefault()) << shown->text().toStdString();
        EXPECT_FALSE(shown->autoDefault()) << shown->text().toStdString();
    }
    EXPECT_EQ(page.deleteConfirmation()->focusWidget(), button(page.deleteConfirmation(), QStringLiteral("Cancel")));
    remove->click();
    QApplication::processEvents();
    ASSERT_TRUE(tracker().data().meetingNotes.has_value());
    EXPECT_TRUE(tracker().data().meetingNotes->empty());
    EXPECT_TRUE(showsLabel(&page, QStringLiteral("No meeting notes yet")));
    EXPECT_FALSE(showsNote(page, QStringLiteral("Retro")));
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

TEST_F(MeetingNotesWidget, ThousandsOfNotesTakeNoMoreWidgetsThanAFewAndScrollInTheirOwnViewport)
{
    const auto widgetsFor = [&](int count) {
        seedNotes(count);
        QScrollArea area; // as the dashboard's page area
        area.setWidgetResizable(true);
        auto* page = new MeetingNotesPage(tracker());
        area.setWidget(page);
        area.resize(900, 600);
        area.show();
        QApplication::processEvents();
        EXPECT_EQ(page->model()->rowCount(), count);
        EXPECT_GT(page->model()->rowsWorkedOut(), 0);
        EXPECT_LT(page->model()->rowsWorkedOut(), 20) << "only the cards in sight are worked out";
        EXPECT_LE(page->list()->height(), 600);
        EXPECT_EQ(area.verticalScrollBar()->maximum(), 0) << "the page area does not scroll the cards";
        return page->findChildren<QWidget*>().size();
    };
    const qsizetype few = widgetsFor(3);
    EXPECT_EQ(widgetsFor(5000), few);
}

TEST_F(MeetingNotesWidget, TheMouseOpensANoteAndShowsItsActions)
{
    seedNotes(3);
    const std::unique_ptr<MeetingNotesPage> shown = shownPage();
    MeetingNotesPage& page = *shown;
    MeetingNotesList* list = page.list();
    MeetingNotesModel* model = page.model();
    const QModelIndex second = model->index(1);

    click(list->viewport(), list->partRect(second, MeetingNotesList::Part::open).center());
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(page.editor()->note(), model->note(1));
    EXPECT_EQ(list->currentIndex(), second);
    page.editor()->reject();
    settle();

    // Beside the buttons a click only chooses the note.
    const QRect third = list->visualRect(model->index(2));
    click(list->viewport(), QPoint(third.left() + 30, third.top() + 30));
    EXPECT_EQ(page.editor(), nullptr);
    EXPECT_EQ(page.noteActions(), nullptr);
    EXPECT_EQ(list->currentIndex(), model->index(2));

    click(list->viewport(), list->partRect(second, MeetingNotesList::Part::actions).center());
    ASSERT_NE(page.noteActions(), nullptr);
    EXPECT_TRUE(page.noteActions()->isVisible());
    EXPECT_EQ(page.noteActions()->accessibleName(), QStringLiteral("Note actions"));
    const QList<QAction*> actions = page.noteActions()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Delete note"));
    actions[0]->trigger();
    ASSERT_NE(page.deleteConfirmation(), nullptr);
    EXPECT_TRUE(showsLabel(page.deleteConfirmation(), QStringLiteral("Note 1")));
}

TEST_F(MeetingNotesWidget, TheKeyboardReachesEveryActionOfTheCurrentNote)
{
    seedNotes(3);
    const std::unique_ptr<MeetingNotesPage> shown = shownPage();
    MeetingNotesPage& page = *shown;
    MeetingNotesList* list = page.list();
    MeetingNotesModel* model = page.model();
    EXPECT_TRUE(list->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Meeting notes"));
    EXPECT_EQ(model->data(model->index(0), Qt::AccessibleTextRole).toString(),
              QStringLiteral("Note 0, ") + model->card(0).detail);
    list->setCurrentIndex(model->index(2));

    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> shown;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Return opens it", Qt::Key_Return, Qt::NoModifier,
         [&] { return page.editor() && page.editor()->note() == model->note(2); }, [&] { page.editor()->reject(); }},
        {"Enter opens it", Qt::Key_Enter, Qt::KeypadModifier,
         [&] { return page.editor() && page.editor()->note() == model->note(2); }, [&] { page.editor()->reject(); }},
        {"Delete asks to delete it", Qt::Key_Delete, Qt::NoModifier,
         [&] {
             return page.deleteConfirmation() && showsLabel(page.deleteConfirmation(), QStringLiteral("Note 2"));
         },
         [&] { page.deleteConfirmation()->reject(); }},
        {"the menu key shows its actions", Qt::Key_Menu, Qt::NoModifier,
         [&] { return page.noteActions() && page.noteActions()->isVisible(); }, [&] { page.noteActions()->close(); }},
        {"so does Shift+F10", Qt::Key_F10, Qt::ShiftModifier,
         [&] { return page.noteActions() && page.noteActions()->isVisible(); }, [&] { page.noteActions()->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(list, c.key, c.modifiers);
        ASSERT_TRUE(c.shown());
        c.close();
        settle();
    }
    EXPECT_EQ(tracker().data().meetingNotes->size(), 3u);
}

TEST_F(MeetingNotesWidget, AChangeKeepsTheSelectionTheScrollPositionAndAnOpenMenu)
{
    seedNotes(200);
    const std::unique_ptr<MeetingNotesPage> shown = shownPage();
    MeetingNotesPage& page = *shown;
    MeetingNotesList* list = page.list();
    MeetingNotesModel* model = page.model();
    const QModelIndex chosen = model->index(20);
    const MeetingNote note = model->note(20);
    list->setCurrentIndex(chosen);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 40);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 1000);
    page.showNoteActions(chosen, list->viewport()->mapToGlobal(QPoint(10, 10)));
    const QPointer<QMenu> menu = page.noteActions();
    ASSERT_TRUE(menu && menu->isVisible());
    test::ModelSignals told(model);

    // A save that leaves the notes alone, as a running session's, tells the list nothing.
    seed([](TrackingData& d) { d.homeDisplayName = QStringLiteral("Ana"); });
    QApplication::processEvents();
    EXPECT_TRUE(told.quiet());

    // Another note edited: only its row changes.
    seed([](TrackingData& d) { d.meetingNotes->at(25).title = QStringLiteral("Retro"); });
    QApplication::processEvents();
    EXPECT_EQ(told.changed, (std::vector<std::pair<int, int>> {{25, 25}}));
    EXPECT_EQ(told.resets + told.layouts, 0);
    EXPECT_EQ(model->note(25).title, QStringLiteral("Retro"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list->currentIndex(), model->index(20));
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList {model->index(20)});
    EXPECT_TRUE(menu && menu->isVisible());

    // The chosen note saved again goes to the top, and the selection goes with it.
    told.clear();
    ASSERT_TRUE(saveMeetingNote(tracker(), note));
    QApplication::processEvents();
    EXPECT_EQ(told.moved, (std::vector<std::pair<int, int>> {{20, 0}}));
    EXPECT_EQ(told.resets + told.layouts, 0);
    EXPECT_EQ(list->currentIndex(), model->index(0));
    EXPECT_EQ(model->note(0).id, note.id);
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList {model->index(0)});
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    ASSERT_TRUE(menu && menu->isVisible());
    // The menu still acts on its note, wherever it went.
    menu->actions().at(0)->trigger();
    ASSERT_NE(page.deleteConfirmation(), nullptr);
    EXPECT_TRUE(showsLabel(page.deleteConfirmation(), note.title));
}

TEST_F(MeetingNotesWidget, ACardGrowsAndShrinksWithTheLinesOfItsBody)
{
    seedNotes(3);
    const std::unique_ptr<MeetingNotesPage> shown = shownPage();
    MeetingNotesPage& page = *shown;
    const auto height = [&] { return page.list()->visualRect(page.model()->index(1)).height(); };
    const int bare = height();
    seed([](TrackingData& d) { d.meetingNotes->at(1).body = QStringLiteral("one\ntwo\nthree\nfour"); });
    QApplication::processEvents();
    const int full = height();
    EXPECT_GT(full, bare);
    seed([](TrackingData& d) { d.meetingNotes->at(1).body = QStringLiteral("one"); });
    QApplication::processEvents();
    EXPECT_LT(height(), full);
    EXPECT_GT(height(), bare);

    // One long line wraps: as tall as three lines, and taller in a narrower window.
    seed([](TrackingData& d) { d.meetingNotes->at(1).body = QStringLiteral("word ").repeated(60); });
    QApplication::processEvents();
    EXPECT_EQ(height(), full);
    seed([](TrackingData& d) { d.meetingNotes->at(1).body = QStringLiteral("word ").repeated(25); });
    QApplication::processEvents();
    const int wide = height();
    EXPECT_LT(wide, full);
    page.resize(420, 700);
    ASSERT_TRUE(test::waitUntil([&] { return height() > wide; })) << "a narrower list wraps the body again";
}

TEST(MeetingNotePreview, TheBodyWrapsToThreeLinesWithOneEllipsisWhereItIsCut)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(12).trimmed();
    const int width = 240;
    const struct {
        const char* name;
        QString body;
        int lines;
        bool cut;
    } cases[] = {
        {"a short body as it is", QStringLiteral("Agenda"), 1, false},
        {"short lines as they are", QStringLiteral("one\ntwo\nthree"), 3, false},
        {"a fourth line is cut", QStringLiteral("one\ntwo\nthree\nfour"), 3, true},
        {"a long line wraps", words.left(60), 2, false},
        {"a long line wraps and is cut", words, 3, true},
        {"a long third line is cut once", QStringLiteral("one\ntwo\n") + words, 3, true},
        {"a long third line before a fourth is cut once", QStringLiteral("one\ntwo\n") + words + QStringLiteral("\nfour"),
         3, true},
        {"a word longer than the card breaks", QStringLiteral("x").repeated(200), 3, true},
        {"empty lines count", QStringLiteral("\n\n\nlast"), 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = wrappedPreview(c.body, font, width, kMeetingBodyPreviewLines);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.join(QString()).count(QStringLiteral("…")), c.cut ? 1 : 0);
        if (c.cut && !lines.isEmpty())
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    EXPECT_EQ(wrappedPreview(QStringLiteral("one\ntwo"), font, width, 3), (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
}

} // namespace
} // namespace plomvex

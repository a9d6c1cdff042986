#pragma once

#include "ui/meeting_notes_content.h"
#include "dashboard/meeting_notes_model.h"
#include "ui/render_coalescer.h"
#include "ui/row_controls_list.h"
#include "model/tracking_data.h"

#include <QDialog>
#include <QListView>
#include <QMenu>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

class QPlainTextEdit;
class QPushButton;

namespace plomvex {

class Tracker;
namespace Dashboard {
struct PageContext;
}

// The label of an actions menu: the "ellipsis" symbol carrying `accessibleName`.
QToolButton* makeEllipsisMenuButton(const QString& accessibleName, QWidget* parent = nullptr);

// `text` wrapped at `width` in `font`, at most `maxLines` lines, its line feeds kept; a text
// cut short ends its last line with one "…".
QStringList wrappedPreview(const QString& text, const QFont& font, int width, int maxLines);

// The sheet in which one meeting note is written. It edits its own copy; nothing is
// stored before "Save note".
class MeetingEditor : public QDialog {
    Q_OBJECT

public:
    MeetingEditor(Tracker& tracker, const MeetingNote& note, QWidget* parent = nullptr);

    const MeetingNote& note() const { return note_; }
    // Stores the note; closes the sheet when it was stored.
    void saveAndClose();

private:
    void render();

    Tracker& tracker_;
    MeetingNote note_;
    QLineEdit* title_;
    QComboBox* workItem_;
    QPlainTextEdit* body_;
    QLabel* failure_;
    QPushButton* save_;
};

// Paints one note as its card: the title over the saved date (and work item), the
// "Open" button and the "Note actions" symbol, and the body wrapped to at most three
// lines; the gap to the next card is part of the row. The control the keyboard is on in
// the current row wears the focus ring while the list has keyboard focus.
class MeetingNoteDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit MeetingNoteDelegate(const MeetingNotesModel& model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The height of a card showing `previewLines` body lines, the gap below it included.
    int rowHeight(int previewLines) const;
    // How many lines the body of `row` takes in a card `rowWidth` wide.
    int bodyLines(int row, int rowWidth) const;
    // Where the "Open" button and the actions symbol sit in a row's rectangle.
    QRect openRect(const QRect& row) const;
    QRect actionsRect(const QRect& row) const;

private:
    QRect topLine(const QRect& row) const;

    const MeetingNotesModel& model_;
    QFont title_;
    QFont detail_;
    QFont body_;
    // Measured once: every row's height is asked for whenever the list is laid out.
    int topLineHeight_;
    QSize openSize_;
    std::array<int, kMeetingBodyPreviewLines + 1> bodyHeights_; // by the number of lines
};

// The list of notes, its row controls as every painted row's: a click on a row's "Open"
// opens the note and one on its symbol shows the note's actions, as does a right click on
// the card; a double click opens it too. From the keyboard, Left and Right choose between
// "Open" and the actions and Return or Space presses it ("Open" at first), Delete asks to
// delete the current note, and the menu key (or Shift+F10) shows its actions.
class MeetingNotesList : public RowControlsList {
    Q_OBJECT

public:
    enum class Part { none, open, actions };

    explicit MeetingNotesList(QWidget* parent = nullptr);

    // The part of a row at `point` (in the viewport) and where it is.
    Part partAt(const QPoint& point) const;
    QRect partRect(const QModelIndex& index, Part part) const;
    // The part of the row held down by the mouse, or none.
    Part pressedPart(const QModelIndex& index) const;

signals:
    void openRequested(const QModelIndex& index);
    void actionsRequested(const QModelIndex& index, const QPoint& globalPosition);
    void deleteRequested(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const MeetingNoteDelegate* noteDelegate() const;
};

// The "Meeting notes" page: "New note", then the notes as cards, latest saved first, in a
// list that scrolls in its own viewport and paints only the cards in sight. A Tracker
// change tells the list which notes came, went, moved or changed, so the selection, the
// scroll position and an open note menu stay as they are.
class MeetingNotesPage : public QWidget {
    Q_OBJECT

public:
    explicit MeetingNotesPage(Tracker& tracker, QWidget* parent = nullptr);

    MeetingEditor* editor() const { return editor_; }
    QDialog* deleteConfirmation() const { return confirmation_; }
    MeetingNotesModel* model() const { return model_; }
    MeetingNotesList* list() const { return list_; }
    // The open "Note actions" menu, if any.
    QMenu* noteActions() const { return noteActions_; }

    void newNote();
    void openNote(const MeetingNote& note);
    void askToDelete(const MeetingNote& note);
    // Shows the actions of the note in `row` at `at` (global coordinates).
    void showNoteActions(const QModelIndex& row, const QPoint& at);

private:
    void scheduleUpdate() { updating_.schedule(); }
    void syncEmpty();

    Tracker& tracker_;
    MeetingNotesModel* model_;
    MeetingNoteDelegate* delegate_;
    QWidget* empty_;
    MeetingNotesList* list_;
    QPointer<MeetingEditor> editor_;
    QPointer<QDialog> confirmation_;
    QPointer<QMenu> noteActions_;
    RenderCoalescer updating_;
};

QWidget* makeMeetingNotesPage(const Dashboard::PageContext& context);

} // namespace plomvex

#pragma once

#include "dashboard/meeting_notes_content.h"
#include "dashboard/render_coalescer.h"
#include "model/tracking_data.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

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

// The "Meeting notes" page: the notes as cards, latest saved first; new, open, delete.
// The cards are rebuilt only when what they show changed, so an open note menu survives
// the saves of a running session.
class MeetingNotesPage : public QWidget {
    Q_OBJECT

public:
    explicit MeetingNotesPage(Tracker& tracker, QWidget* parent = nullptr);

    MeetingEditor* editor() const { return editor_; }
    QMessageBox* deleteConfirmation() const { return confirmation_; }

    void newNote();
    void openNote(const MeetingNote& note);
    void askToDelete(const MeetingNote& note);

private:
    void scheduleRender() { rendering_.schedule(); }
    void render();

    Tracker& tracker_;
    QWidget* body_ = nullptr;
    MeetingNotesContent shown_; // what body_ shows; an unchanged list is left as it is
    QPointer<MeetingEditor> editor_;
    QPointer<QMessageBox> confirmation_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

QWidget* makeMeetingNotesPage(const Dashboard::PageContext& context);

} // namespace plomvex

#pragma once

class QFileDialog;
class QString;
class QWidget;

namespace plomvex {

// What a dialog picks, which decides the folder it opens at.
enum class FileDialogKind {
    images,    // the Pictures folder
    documents, // the Documents folder: a file written for the user
    other,     // the home folder
};

// A file dialog for one of the program's windows, deleted when it closes. Where the
// desktop offers no dialog of its own, Qt's opens at its bare size hint, which squeezes
// the folder's columns: it opens at a size for browsing instead, within the screen.
// It opens at the folder of the last file picked in a dialog of the same kind during this
// run, else at the kind's own folder where it exists, else at home; never at the folder
// the program was started in, which for a program started from the menu is "/".
QFileDialog* makeFileDialog(QWidget* parent, const QString& title, FileDialogKind kind);

} // namespace plomvex

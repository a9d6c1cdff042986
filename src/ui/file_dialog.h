#pragma once

class QFileDialog;
class QString;
class QWidget;

namespace plomvex {

// A file dialog for one of the program's windows, deleted when it closes. Where the
// desktop offers no dialog of its own, Qt's opens at its bare size hint, which squeezes
// the folder's columns: it opens at a size for browsing instead, within the screen.
QFileDialog* makeFileDialog(QWidget* parent, const QString& title);

} // namespace plomvex

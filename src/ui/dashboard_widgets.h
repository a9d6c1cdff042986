#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QLayout;

namespace plomvex {

// `colour` at another opacity (0...1).
QColor withAlpha(QColor colour, double alpha);

// The system font at a size in points (one pixel each), rounded to whole pixels, and a
// weight.
QFont pixelFont(double size, QFont::Weight weight = QFont::Normal);

// A label in the system font at a point size and weight; plain text only, so user
// text is never read as markup. Labels show at most `laidOutText` of a text.
QLabel* makeTextLabel(const QString& text, double pointSize, QFont::Weight weight, const QColor& colour,
                      QWidget* parent = nullptr);
// Gives a label (a `FittingLine` too) the size, weight and colour `makeTextLabel` gives.
void setLabelLook(QLabel* label, double pointSize, QFont::Weight weight, const QColor& colour);

// Sets a label's text (its `laidOutText`) only when it differs, so an unchanged text costs
// no new layout.
void setTextIfChanged(QLabel* label, const QString& text);

// Empties a layout that a refresh fills anew. Its widgets may be in the middle of their
// own event (the button whose click changed what the layout shows), so each is hidden
// at once and deleted only once control is back in the event loop. Nested layouts go
// the same way.
void clearLayoutLater(QLayout* layout);

// A caption (12 pt) in the muted colour.
// How many columns at least `minimum` wide and `spacing` apart fit in `width`; one at least.
int adaptiveColumnCount(int width, int minimum, int spacing);

// `text` laid out in `width` with `font`, kept to at most `maxLines` lines: the last one
// ends in an ellipsis when the text goes on. The lines are joined by line breaks, so a
// word-wrapped label of that width shows them as they are. A width of 0 or less keeps
// the text as it is.
QString limitedLines(const QString& text, const QFont& font, int width, int maxLines);
// Keeps a label to at most `maxLines` lines at whatever width its layout gives it (the
// label wraps at words); setLimitedText then sets its full text, which stays its
// accessible name and tooltip while only part of it shows.
void limitLines(QLabel* label, int maxLines);
void setLimitedText(QLabel* label, const QString& text);
// Lays the label's full text out for `width` now rather than at its next resize: a hidden
// panel measures the height its text needs before it is shown at that width.
void layOutLimitedText(QLabel* label, int width);

QLabel* makeCaption(const QString& text, QWidget* parent = nullptr);

// A one-pixel divider between rows, in the line colour.
QFrame* makeHairline(QWidget* parent = nullptr);

// An editor sheet's line for the Tracker's failure text, wrapped, in `colour`.
QLabel* makeEditorFailureLine(const QColor& colour, QWidget* parent = nullptr);

// Return is handled by an editor's fields themselves; no button of the sheet may take it too.
void neverDefault(QPushButton* button);
// The main action of its window (a sheet's save): Return answers with it wherever the
// focus is, unless the focus is on another button, which Return presses instead.
void makeDefaultAction(QPushButton* button);

// A folder's path in a fixed-width caption the user can select, with a "Copy" button that
// puts it on the clipboard: where no file manager shows the folder, the path is the way to it.
// The label is named "folderPath".
QWidget* makeFolderPathRow(const QString& path, QWidget* parent = nullptr);

// A stand-in for a page another part of the program builds.
QWidget* makePlaceholderView(const QString& title, QWidget* parent = nullptr);

} // namespace plomvex

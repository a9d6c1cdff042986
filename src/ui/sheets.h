#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace plomvex {

// A window-modal sheet on the darkest background, a fixed width, padded by `padding`.
// Return presses the focused button, else the sheet's default button (`makeDefaultAction`),
// also from a text field or a check box. Escape or closing the window runs the cancel path
// (`rejected`). Its height follows what it holds.
class Sheet : public QDialog {
    Q_OBJECT

public:
    Sheet(QWidget* parent, int width, int padding, int spacing);
    QVBoxLayout* content() const { return content_; }

protected:
    // Rows shown or hidden inside (a rule's fields, the failure line) resize the sheet.
    bool event(QEvent* event) override;

private:
    QVBoxLayout* content_;
};

// The one confirmation of a removal: a title, a message (the user's own text, shown as
// it is), the cancel and one destructive action, which is never the default; the cancel
// has the focus, so a stray Return removes nothing. `confirmed` runs on the action.
QDialog* openRemovalConfirmation(QWidget* parent, const QString& title, const QString& message,
                                 const QString& action, std::function<void()> confirmed);

// Marks `line` as a line showing the Tracker's failure; inside a sheet, it says the
// sentence for the window behind (see `failureShownBySheetOver`).
void markTrackerFailureLine(QWidget* line);
// Whether a sheet open over `widget`'s window shows the Tracker's failure on a marked line:
// a view behind it then leaves the sentence to the sheet instead of saying it twice.
bool failureShownBySheetOver(const QWidget* widget);

// The About box over `parent` (none: a window of its own): the program's icon, name and
// version, one line of what it is for, its copyright, and the button that closes it.
QDialog* openAboutBox(QWidget* parent);

} // namespace plomvex

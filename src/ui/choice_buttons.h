#pragma once

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

class QAbstractButton;

namespace plomvex {

// The look of one button in a row of choices (a filter, a segment): the chosen one is
// filled, so the row shows which is on. `sidePadding` is the room either side of its text.
void lookLikeChoice(QAbstractButton* button, int sidePadding = 10);

// Checkable buttons of which one at most is checked, as in an exclusive QButtonGroup,
// except that Tab reaches every one of them: a row of filters or a segmented control
// looks like separate buttons, and a button group would leave only the checked one a
// Tab stop (radio buttons, which the arrow keys move between). Clicking the checked
// button keeps it checked; checking one by hand unchecks the others. Space and Enter
// press the focused button.
class ChoiceButtons : public QObject {
    Q_OBJECT

public:
    explicit ChoiceButtons(QObject* parent = nullptr);

    void addButton(QAbstractButton* button, int id);
    QAbstractButton* button(int id) const;
    // The id of the checked button; -1 when none is.
    int checkedId() const;

signals:
    // The user clicked the button with this id (it is checked by then).
    void idClicked(int id);

private:
    void checked(QAbstractButton* button);

    std::vector<std::pair<QPointer<QAbstractButton>, int>> buttons_;
};

} // namespace plomvex

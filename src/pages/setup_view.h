#pragma once

#include "pages/setup_content.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace plomvex {

class GoalFieldsView;
class Tracker;
namespace Dashboard {
struct PageContext;
}

// The first-run set-up sheet: a first weekly goal, the check-in choice and the school's
// coordinates; "Finish setup" stores them, "Not now" only marks the data set up. Both
// then ask for the sheet to close (`dismissRequested`).
class SetupView : public QWidget {
    Q_OBJECT

public:
    explicit SetupView(Tracker& tracker, QWidget* parent = nullptr);

    const SetupDraft& draft() const { return draft_; }
    void finish();
    void postpone();

    GoalFieldsView* fields() const { return fields_; }
    QLineEdit* latitude() const { return latitude_; }
    QLineEdit* longitude() const { return longitude_; }

signals:
    void dismissRequested();

private:
    Tracker& tracker_;
    SetupDraft draft_;
    QCheckBox* createGoal_;
    GoalFieldsView* fields_;
    QCheckBox* checkIns_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
};

// The sheet's content for the dashboard's set-up seam; it closes its sheet itself.
QWidget* makeSetupView(const Dashboard::PageContext& context);

} // namespace plomvex

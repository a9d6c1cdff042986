#pragma once

#include "dashboard/work_item_editor_content.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plomvex {

class Tracker;
namespace Dashboard {
struct EditorContext;
}

// The work-item editor form: category, name, recognition phrases, the failure caption
// and Cancel / Add or Save / Add & start or Add & switch. Placed in the dashboard's sheet.
class WorkItemEditor : public QWidget {
    Q_OBJECT

public:
    explicit WorkItemEditor(Tracker& tracker, QWidget* parent = nullptr);

    // Fills the fields from the draft (as opening the editor sets it).
    void setDraft(const WorkEditorDraft& draft);
    const WorkEditorDraft& draft() const { return draft_; }

    // Told the date of a clock-in made by "Add & start" or "Add & switch".
    void setManualSwitchRecorder(std::function<void(Date)> record) { recordManualSwitch_ = std::move(record); }

    // The main action and its start variant, as the buttons and Return run them.
    void save(bool start);

signals:
    void draftChanged();
    void cancelled();
    void saved(plomvex::WorkGroup group); // the dashboard then shows that group and closes the sheet

private:
    void render();

    Tracker& tracker_;
    WorkEditorDraft draft_;
    std::function<void(Date)> recordManualSwitch_;

    QLabel* title_;
    QComboBox* category_;
    QLineEdit* name_;
    QLineEdit* phrases_;
    QLabel* failure_;
    QPushButton* main_;
    QPushButton* start_;
};

// The form for the shell's editor sheet, bound to the dashboard's editor fields.
QWidget* makeWorkItemEditor(const Dashboard::EditorContext& context);

} // namespace plomvex
